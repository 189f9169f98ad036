#ifndef VYX_BROKERTEST_BROKER_PROCESS_H
#define VYX_BROKERTEST_BROKER_PROCESS_H

#include <memory>
#include <string>
#include <vector>

#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/testsupport/ChildProcess.h"

namespace vyx {
namespace test {

// A vyxBroker process on 127.0.0.1:<port> with its own configuration folder.
class BrokerProcess {
 public:
  // `args` replace the URI argument when given.
  BrokerProcess(int port, const BrokerIni& ini, const std::vector<std::string>& args = {});
  // Waits for "Server ready".
  bool WaitReady();
  // "rux.rr://127.0.0.1:<port>/broker"
  std::string Uri() const;
  // "rux.rr://127.0.0.1:<port>/broker/Broker1"
  std::string ClientUri() const;
  // A client of the broker, connected (or null after 10 s).
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> Connect() const;
  ChildProcess& process() { return *child; }
  // Whether a sanitizer of a sanitizer build reported an error on standard error.
  bool SanitizerReported() const;
  const BrokerConfigFolder& config() const { return folder; }

 private:
  int port;
  BrokerConfigFolder folder;
  std::unique_ptr<ChildProcess> child;
};

}  // namespace test
}  // namespace vyx

#endif
