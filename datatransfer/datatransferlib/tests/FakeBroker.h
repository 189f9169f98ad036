#ifndef VYX_TRANSFER_FAKE_BROKER_H
#define VYX_TRANSFER_FAKE_BROKER_H

#include <memory>
#include <string>

#include <gmock/gmock.h>

#include <quib/Quib.hpp>

#include "MockDataBrokerRegistration.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {

// The broker service "Broker1" of this process on a loopback port, answered by a mock. The
// default answers let a publisher and a subscriber register; the segment they are told
// (get_shm_id) does not exist.
class FakeBroker {
 public:
  FakeBroker() : port(FreePort()) {
    using ::testing::Return;
    ON_CALL(mock, get_heartbeat_timeout()).WillByDefault(Return(10));
    ON_CALL(mock, get_heartbeat_interval()).WillByDefault(Return(1));
    ON_CALL(mock, CheckPubRegistrationPermitted(::testing::_)).WillByDefault(Return(true));
    ON_CALL(mock, CheckPublisherExists(::testing::_)).WillByDefault(Return(true));
    ON_CALL(mock, CheckRemotePublisherExists(::testing::_, ::testing::_)).WillByDefault(Return(true));
    ON_CALL(mock, RegisterPublisher(::testing::_, ::testing::_, ::testing::_, ::testing::_, ::testing::_, ::testing::_,
                                    ::testing::_))
        .WillByDefault(Return(1));
    ON_CALL(mock, RegisterSubscriber(::testing::_, ::testing::_, ::testing::_, ::testing::_, ::testing::_))
        .WillByDefault(Return(1));
    ON_CALL(mock, UnregisterPublisher(::testing::_)).WillByDefault(Return(1));
    ON_CALL(mock, UnregisterSubscriber(::testing::_, ::testing::_)).WillByDefault(Return(1));
    ON_CALL(mock, get_shm_id(::testing::_)).WillByDefault(Return(UniqueName("vyx-missing")));
    Start();
  }
  ~FakeBroker() { Stop(); }
  FakeBroker(const FakeBroker&) = delete;
  FakeBroker& operator=(const FakeBroker&) = delete;

  // Serves (again) on the same port; without the service until RegisterService.
  void Start(bool with_service = true) {
    const network::uri uri(Uri() + "/broker");
    server =
        tavo::quib::loadQuibForUri(uri, {})->getQuib(uri)->createServer(uri, tavo::quib::rr::qos::QoS::DEFAULT, {});
    if (with_service) RegisterService();
  }
  void RegisterService() {
    server->registerService<tavo::vyx::datatransfer::DataBrokerRegistration>(
        "Broker1", std::shared_ptr<tavo::vyx::datatransfer::DataBrokerRegistration>(
                       &mock, [](tavo::vyx::datatransfer::DataBrokerRegistration*) {}));
  }
  // Waits for service calls still running, then closes.
  void Stop() {
    if (!server) return;
    server->unregisterService("Broker1");
    server.reset();
  }
  std::string Uri() const { return "rux.rr://127.0.0.1:" + std::to_string(port); }
  int Port() const { return port; }

  ::testing::NiceMock<MockDataBrokerRegistration> mock;

 private:
  int port;
  std::unique_ptr<tavo::quib::rr::Server> server;
};

}  // namespace test
}  // namespace vyx

#endif
