#ifndef VYX_STATISTICS_CLIENT_H
#define VYX_STATISTICS_CLIENT_H

#include <functional>
#include <string>
#include <vector>

#include "vyx/VyxDataTransferLib.h"
#include "vyx/VyxStatistics.h"

namespace vyx {

// A second connection to a broker for its statistics and lists; every request waits at most
// 3 s for the reply. Registers nothing and sends no heartbeat.
class VyxStatisticsClient : public VyxDataTransferLib {
 public:
  // Connects (waiting at most 10 s); an unknown middleware scheme or a URI that does not
  // parse raises. The object is usable also when the broker is not reached.
  VyxStatisticsClient(VyxLogger* vyx_logger, std::string broker_uri);
  ~VyxStatisticsClient() override;

  // The broker's statistics of the stream; as far as filled when the request or the answer
  // fails (zeroed when nothing was filled).
  VyxStatistics GetStatistics(std::string data_stream_identifier);
  std::vector<std::string> GetRegisteredStreams();
  std::vector<std::string> GetConnectedBrokers();

 private:
  void Init(std::string broker_uri);
  // A list from the broker; empty without a client or on an error (logged for `operation`).
  std::vector<std::string> AskList(const std::string& operation, const std::function<std::vector<std::string>()>& ask);
};

}  // namespace vyx

#endif
