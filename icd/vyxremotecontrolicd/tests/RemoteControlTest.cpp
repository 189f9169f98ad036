// The remote-control interface over loopback through the framework with the real plug-in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quib/rr/Server.h>
#include <quib/rr/qos/QoS.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <quib/Quib.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MockDataBrokerRegistration.h"
#include "SoleOwner.h"
#include "Vyxremotecontrolicd.pb.h"
#include "vyx/icd/datatransfer/DataBrokerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/remotecontrol/Vyxremotecontrolicd.h"
#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImplWrapper.h"
#include "vyx/testsupport/Loopback.h"

namespace vyx {
namespace test {
namespace {

using tavo::quib::QuibTypeTraits;
using ::testing::ElementsAre;
using ::testing::Invoke;
using ::testing::IsEmpty;
using ::testing::Return;
using namespace tavo::vyx::remotecontrol;
using Arguments = std::vector<std::string>;

class MockRemoteControl : public RemoteControlRegistration {
 public:
  MOCK_METHOD(std::string, HandleRemoteCommand, (const std::string&, const std::string&, const Arguments&), (override));
};

// A viewer's service "RemoteControl" under "rux.rr://127.0.0.1:<port>/viewer".
class RemoteControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port must be chosen before the next line, because serverUri() builds the address from it
    // for the server and the clients alike.
    port_ = FreePort();
    quib_ = tavo::quib::loadQuibForUri(serverUri(), {})->getQuib(network::uri(serverUri()));
  }
  void TearDown() override {
    // Null when a test ends before startServer() has run.
    if (server_) server_->close();
    // The fixture's pointer has to be the last one left. Another owner would keep the mock alive
    // beyond the test and put off the check of its expectations, which runs in its destructor.
    EXPECT_TRUE(waitUntilSoleOwner(service_)) << "the framework still holds the service";
  }

  // Set the mock's expectations before: the server's threads start here and so see them
  // (the requests themselves travel through libzmq, which the thread sanitizer cannot follow).
  void startServer() {
    server_ = quib_->createServer(network::uri(serverUri()), tavo::quib::rr::qos::QoS::DEFAULT, {});
  }
  // Form decides the path on the server: RemoteControlRegistration goes through the wrapper,
  // AsyncRemoteControlRegistration straight to the dispatcher. It is spelled out in the calls,
  // since deduction would take the type of the mock instead.
  template <class Form>
  void serve(std::shared_ptr<Form> service) {
    startServer();
    server_->registerService<Form>("RemoteControl", service);
  }

  std::string serverUri() const { return "rux.rr://127.0.0.1:" + std::to_string(port_) + "/viewer"; }

  // The default allows 10 seconds for a reply. The time-out test passes 300 to give up well before
  // its slow command is done.
  template <class Form>
  std::unique_ptr<Form> client(std::int64_t replyTimeMs = 10000) {
    return quib_->getClient<Form>(network::uri(serverUri() + "/RemoteControl"),
                                  {tavo::quib::rr::qos::ReplyTime(replyTimeMs)}, {});
  }

  int port_ = 0;
  std::shared_ptr<tavo::quib::Quib> quib_;
  // Declared after quib_ and so destroyed before it.
  std::unique_ptr<tavo::quib::rr::Server> server_;
  // A strict mock fails the test on any call without a matching expectation, so a command that
  // arrives altered or twice is noticed.
  std::shared_ptr<::testing::StrictMock<MockRemoteControl>> service_ =
      std::make_shared<::testing::StrictMock<MockRemoteControl>>();
};

// The names end the plug-in's entry point names, for example generated_rux_Client_ followed by
// tavo_vyx_remotecontrol_RemoteControlRegistrationSync. A name changed on one side only would no
// longer match the other.
TEST(RemoteControlTraitsTest, NamesLibraryAndTypeHash) {
  EXPECT_STREQ("tavo_vyx_remotecontrol_AsyncRemoteControlRegistration",
               (QuibTypeTraits<AsyncRemoteControlRegistration, false>::name));
  EXPECT_STREQ("tavo_vyx_remotecontrol_RemoteControlRegistrationAsync",
               (QuibTypeTraits<RemoteControlRegistrationAsync, true>::name));
  EXPECT_STREQ("tavo_vyx_remotecontrol_RemoteControlRegistrationSync",
               (QuibTypeTraits<RemoteControlRegistrationSync, true>::name));
  EXPECT_STREQ("tavo_vyx_remotecontrol_RemoteControlRegistration",
               (QuibTypeTraits<RemoteControlRegistration, true>::name));
  for (const char* library : {QuibTypeTraits<AsyncRemoteControlRegistration, false>::libraryName,
                              QuibTypeTraits<RemoteControlRegistrationAsync, true>::libraryName,
                              QuibTypeTraits<RemoteControlRegistrationSync, true>::libraryName,
                              QuibTypeTraits<RemoteControlRegistration, true>::libraryName}) {
    EXPECT_STREQ("vyxremotecontrolicd", library);
  }
  // The literal is above 0x7fffffff, so the cast is needed to compare it as a negative 32-bit
  // number. Both service forms must give the same hash.
  EXPECT_EQ(static_cast<std::int32_t>(0x8e4c1c67u), RemoteControlRegistration::typeHash());
  EXPECT_EQ(static_cast<std::int32_t>(0x8e4c1c67u), AsyncRemoteControlRegistration::typeHash());
}

TEST(RemoteControlSchemaTest, ImportsTheFrameworkSchemasInOrder) {
  const auto* file = generated::rux::tavo::vyx::remotecontrol::RemoteControlRegistration_Request::descriptor()->file();
  // ASSERT stops the test here, as the indexes 0 and 1 below are valid only with two imports.
  ASSERT_EQ(file->dependency_count(), 2);
  EXPECT_EQ(file->dependency(0)->name(), "rux.proto");
  EXPECT_EQ(file->dependency(1)->name(), "quibTypes.proto");
}

TEST_F(RemoteControlTest, CommandRoundTripsThroughBothClientForms) {
  // The empty second argument and the blank in the third show that list elements are neither
  // dropped nor split: three go in and three must arrive.
  EXPECT_CALL(*service_, HandleRemoteCommand("imageWidget", "set_scale", ElementsAre("2.5", "", "a b")))
      .WillOnce(Return("OK: scale 2.5"));
  // Everything but the command name is empty, including the result. The call and its reply must
  // still be recognised as belonging to this operation.
  EXPECT_CALL(*service_, HandleRemoteCommand("", "list_commands", IsEmpty())).WillOnce(Return(""));
  serve<RemoteControlRegistration>(service_);

  auto async = client<RemoteControlRegistrationAsync>();
  auto reply = async->HandleRemoteCommand("imageWidget", "set_scale", {"2.5", "", "a b"});
  EXPECT_EQ("OK: scale 2.5", reply.get());
  // The temporary client lives until the end of the full expression, which is long enough for a
  // blocking call.
  EXPECT_EQ("", client<RemoteControlRegistrationSync>()->HandleRemoteCommand("", "list_commands", {}));
}

// Serves the asynchronous form directly, as the viewer does, answering from another thread.
class LateRemoteControl : public AsyncRemoteControlRegistration {
 public:
  // Destroying a std::thread that is still joinable terminates the process, so the last worker is
  // joined first.
  ~LateRemoteControl() override {
    if (worker_.joinable()) worker_.join();
  }
  tavo::quib::future<std::string> HandleRemoteCommand(const std::string& widget, const std::string& command,
                                                      const Arguments& arguments) override {
    // Shared with the worker, which fulfils the promise about 100 ms later, when this call has
    // already returned.
    auto promise = std::make_shared<tavo::quib::promise<std::string>>();
    // Built before the thread starts, because the references may be gone by the time it runs.
    // Widget "w", command "zoom" and two arguments give "w/zoom/2": the last part is the number of
    // arguments, not their text.
    const std::string text = widget + "/" + command + "/" + std::to_string(arguments.size());
    // Assigning to a joinable std::thread would terminate the process. The join also makes a
    // second call wait until the previous answer has been given.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([promise, text] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Searches the whole text, so "fail" in the widget name would choose the error path as well;
      // the test gets there with "w/fail/0".
      if (text.find("fail") != std::string::npos) {
        promise->set_exception(boost::copy_exception(std::runtime_error("widget busy")));
      } else {
        promise->set_value(text);
      }
    });
    return promise->get_future();
  }

 private:
  std::thread worker_;
};

// Combines a synchronous client with a service whose future is not ready when the call returns, so
// the reply has to wait for the worker thread.
TEST_F(RemoteControlTest, AsynchronousServiceRepliesAndFails) {
  serve<AsyncRemoteControlRegistration>(std::make_shared<LateRemoteControl>());
  auto sync = client<RemoteControlRegistrationSync>();
  EXPECT_EQ("w/zoom/2", sync->HandleRemoteCommand("w", "zoom", {"1", "2"}));
  try {
    sync->HandleRemoteCommand("w", "fail", {});
    FAIL() << "no exception";
  } catch (const tavo::quib::UnhandledRemoteException& e) {
    // The service's std::runtime_error does not keep its type on the way: the client gets an
    // UnhandledRemoteException with the original message behind a prefix.
    EXPECT_STREQ("Code:7 Message:widget busy", e.what());
  }
}

TEST_F(RemoteControlTest, SynchronousServiceExceptionAndTimeOut) {
  EXPECT_CALL(*service_, HandleRemoteCommand("w", "bad", IsEmpty()))
      .WillOnce(Invoke([](const std::string&, const std::string&, const Arguments&) -> std::string {
        // A framework exception from the service reaches the client just as the std::runtime_error
        // of the test above does, with the same prefix.
        throw tavo::quib::QuibException("not found");
      }));
  // Under load the request may expire on the server before it runs; it is then dropped unexecuted.
  EXPECT_CALL(*service_, HandleRemoteCommand("w", "slow", IsEmpty()))
      .Times(::testing::AtMost(1))
      .WillOnce(Invoke([](const std::string&, const std::string&, const Arguments&) {
        // With a reply time of 300 ms the client gives up about 1200 ms before this sleep would
        // end.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::string("late");
      }));
  serve<RemoteControlRegistration>(service_);

  auto sync = client<RemoteControlRegistrationSync>(300);
  try {
    sync->HandleRemoteCommand("w", "bad", {});
    FAIL() << "no exception";
  } catch (const tavo::quib::UnhandledRemoteException& e) {
    EXPECT_STREQ("Code:7 Message:not found", e.what());
  }
  // The same client is used after the failed "bad" call, so an exception from the service must not
  // make it unusable.
  EXPECT_THROW(sync->HandleRemoteCommand("w", "slow", {}), tavo::quib::TimeoutException);
  // The slow call may still be asleep on the server at this point. TearDown then waits until the
  // service has been released.
  server_->unregisterService("RemoteControl");
}

TEST_F(RemoteControlTest, RegisteringAnotherTypeIsRefused) {
  // Deriving from RrEntity is enough to pass the parameter type of registerService, so the
  // mismatch shows only in the plug-in's check at run time.
  struct NotAService : tavo::quib::rr::RrEntity {};
  try {
    startServer();
    // Gives type name and library as text, because the templated form used by serve() takes them
    // from the C++ type and could not claim a wrong one.
    server_->registerService("RemoteControl", std::make_shared<NotAService>(),
                             "tavo_vyx_remotecontrol_AsyncRemoteControlRegistration", "vyxremotecontrolicd");
    FAIL() << "no exception";
  } catch (const tavo::quib::QuibException& e) {
    // This is the text handed over by the plug-in's own entry point, so the refusal comes from
    // there.
    EXPECT_STREQ(
        "Invalid service implementation. Should be: "
        "::tavo::vyx::remotecontrol::AsyncRemoteControlRegistration",
        e.what());
  }
}

// Runs two servers from one Quib object, each on its own port and with its interface from another
// plug-in.
TEST_F(RemoteControlTest, BothPlugInsServeInOneProcess) {
  EXPECT_CALL(*service_, HandleRemoteCommand("w", "ping", IsEmpty())).WillOnce(Return("pong"));
  // The broker service is served by the data-transfer plug-in in the same process.
  auto broker = std::make_shared<::testing::NiceMock<MockDataBrokerRegistration>>();
  // ON_CALL sets an answer without expecting a number of calls, so the interval can be asked for
  // twice below.
  ON_CALL(*broker, get_heartbeat_interval()).WillByDefault(Return(42));
  serve<RemoteControlRegistration>(service_);
  const int brokerPort = FreePort();
  const std::string brokerUri = "rux.rr://127.0.0.1:" + std::to_string(brokerPort) + "/broker";
  auto brokerServer = quib_->createServer(network::uri(brokerUri), tavo::quib::rr::qos::QoS::DEFAULT, {});
  brokerServer->registerService<tavo::vyx::datatransfer::DataBrokerRegistration>("Broker1", broker);
  auto brokerClient = quib_->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
      network::uri(brokerUri + "/Broker1"), {tavo::quib::rr::qos::ReplyTime(10000)}, {});

  // The broker is asked before and after the remote-control call, to show that bringing in the
  // second plug-in leaves the first one working.
  EXPECT_EQ(42, brokerClient->get_heartbeat_interval());
  EXPECT_EQ("pong", client<RemoteControlRegistrationSync>()->HandleRemoteCommand("w", "ping", {}));
  EXPECT_EQ(42, brokerClient->get_heartbeat_interval());
  // TearDown looks after the fixture's server only. This client and server are local and have to
  // be let go before the broker can have a single owner.
  brokerClient.reset();
  brokerServer->close();
  EXPECT_TRUE(waitUntilSoleOwner(broker));
}

}  // namespace
}  // namespace test
}  // namespace vyx
