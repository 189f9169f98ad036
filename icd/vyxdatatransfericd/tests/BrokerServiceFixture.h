#ifndef VYX_ICD_TEST_BROKER_SERVICE_FIXTURE_H
#define VYX_ICD_TEST_BROKER_SERVICE_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quib/rr/Server.h>
#include <quib/rr/qos/QoS.h>

#include <cstdint>
#include <memory>
#include <quib/Quib.hpp>
#include <string>

#include "MockDataBrokerRegistration.h"
#include "SoleOwner.h"
#include "vyx/icd/datatransfer/Vyxdatatransfericd.h"
#include "vyx/testsupport/Loopback.h"

namespace vyx {
namespace test {

// A broker service on a loopback server ("rux.rr://127.0.0.1:<port>/broker", service
// "Broker1") and a synchronous client of it.
class BrokerServiceFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t REPLY_TIME_MS = 10000;

  void SetUp() override {
    port_ = FreePort();
    quib_ = tavo::quib::loadQuibForUri(serverUri(), {})->getQuib(network::uri(serverUri()));
  }

  void TearDown() override {
    client_.reset();
    if (server_) server_->close();
    EXPECT_TRUE(waitUntilSoleOwner(service_)) << "the framework still holds the service";
  }

  // Set the mock's expectations before: the server's threads start here and so see them
  // (the requests themselves travel through libzmq, which the thread sanitizer cannot follow).
  void startServer() {
    server_ = quib_->createServer(network::uri(serverUri()), tavo::quib::rr::qos::QoS::DEFAULT, {});
  }

  std::string serverUri() const { return "rux.rr://127.0.0.1:" + std::to_string(port_) + "/broker"; }
  std::string serviceUri() const { return "rux.rr://127.0.0.1:" + std::to_string(port_) + "/broker/Broker1"; }

  // Serves the mock as the synchronous service form and connects the client.
  void serveMock() {
    startServer();
    server_->registerService<tavo::vyx::datatransfer::DataBrokerRegistration>("Broker1", service_);
    client_ = makeClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(REPLY_TIME_MS);
  }

  template <class Form>
  std::unique_ptr<Form> makeClient(std::int64_t replyTimeMs) {
    return quib_->getClient<Form>(network::uri(serviceUri()), {tavo::quib::rr::qos::ReplyTime(replyTimeMs)}, {});
  }

  int port_ = 0;
  std::shared_ptr<tavo::quib::Quib> quib_;
  std::unique_ptr<tavo::quib::rr::Server> server_;
  std::shared_ptr<::testing::StrictMock<MockDataBrokerRegistration>> service_ =
      std::make_shared<::testing::StrictMock<MockDataBrokerRegistration>>();
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> client_;
};

}  // namespace test
}  // namespace vyx

#endif
