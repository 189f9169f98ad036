// Failures between the broker service and its clients: service exceptions, error replies,
// malformed requests, time-outs and wrong registrations, through the framework and the
// real plug-in; and the wire form of requests and replies, against messages built by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quib/QuibException.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <zmq.hpp>

#include "BrokerServiceFixture.h"
#include "Vyxdatatransfericd.pb.h"
#include "rux.pb.h"
#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImplWrapper.h"

namespace vyx {
namespace test {
namespace {

namespace wire = ::generated::rux::tavo::vyx::datatransfer;
using tavo::quib::QuibException;
using tavo::quib::TimeoutException;
using tavo::quib::UnhandledRemoteException;
using tavo::vyx::datatransfer::AsyncDataBrokerRegistration;
using tavo::vyx::datatransfer::AsyncDataBrokerRegistrationImplWrapper;
using tavo::vyx::datatransfer::DataBrokerRegistration;
using ::testing::Invoke;
using ::testing::Return;

// Calls `call` and returns the exception it throws (null when it returns).
std::exception_ptr thrownBy(const std::function<void()>& call) {
  // The catch-all also takes types outside std::exception, such as a thrown int.
  // std::current_exception keeps the thrown object alive after the handler has ended, so inspect
  // can rethrow it later.
  try {
    call();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Kind (the most derived of the framework's exceptions, else "std::exception") and text.
struct Caught {
  std::string kind;
  std::string text;
};
// Rethrows the stored exception and lets the handlers sort it. They are tried from top to bottom,
// so the derived types must stand before QuibException: with QuibException first, a
// TimeoutException would be reported as "QuibException" and the time-out test could not tell the
// two apart.
Caught inspect(const std::exception_ptr& error) {
  try {
    // std::rethrow_exception needs a non-null pointer. A null one means that the call returned
    // normally; control then leaves the try block and ends at "none".
    if (error) std::rethrow_exception(error);
  } catch (const UnhandledRemoteException& e) {
    return {"UnhandledRemoteException", e.what()};
  } catch (const TimeoutException& e) {
    return {"TimeoutException", e.what()};
  } catch (const QuibException& e) {
    return {"QuibException", e.what()};
  } catch (const std::exception& e) {
    return {"std::exception", e.what()};
  } catch (...) {
    return {"other", ""};
  }
  return {"none", ""};
}

// One row of the parameterised test: the thrower runs inside the service, and clientText is the
// whole text the client must see, including the "Code:7 Message:" prefix that is added on the way.
struct ServiceFailure {
  const char* name;
  std::function<void()> thrower;
  std::string clientText;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ServiceFailure. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ServiceFailure& failure, std::ostream* out) { *out << failure.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class ServiceExceptionTest : public BrokerServiceFixture, public ::testing::WithParamInterface<ServiceFailure> {};

TEST_P(ServiceExceptionTest, ReachesTheClientAsUnhandledRemoteException) {
  // The lambda needs a return value because the compiler cannot know that the thrower does not
  // return. If a thrower did return, the client would get a normal reply, the kind would be "none"
  // and the test would fail.
  EXPECT_CALL(*service_, get_shm_id("s")).WillOnce(Invoke([&](const std::string&) -> std::string {
    GetParam().thrower();
    return "unreachable";
  }));
  serveMock();

  const Caught caught = inspect(thrownBy([&] { client_->get_shm_id("s"); }));
  EXPECT_EQ("UnhandledRemoteException", caught.kind);
  EXPECT_EQ(GetParam().clientText, caught.text);
}

// The text survives for QuibException and its derived types. Another standard exception loses it:
// out_of_range("index 7") arrives as "std::exception", without "index 7". A thrown int has no
// text, so "Unknown" takes its place. The last argument turns the row's name into the test's name,
// so names must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    ThrownBySynchronousService, ServiceExceptionTest,
    ::testing::Values(
        ServiceFailure{"QuibException", [] { throw QuibException("no such stream"); }, "Code:7 Message:no such stream"},
        ServiceFailure{"DerivedQuibException", [] { throw TimeoutException("remote broker"); },
                       "Code:7 Message:remote broker"},
        ServiceFailure{"StdException", [] { throw std::out_of_range("index 7"); }, "Code:7 Message:std::exception"},
        ServiceFailure{"NonStdException", [] { throw 42; }, "Code:7 Message:Unknown"}),
    [](const ::testing::TestParamInfo<ServiceFailure>& param_info) { return param_info.param.name; });

// An asynchronous service whose get_shm_id future holds the given exception.
class FailingShmService : public AsyncDataBrokerRegistrationImplWrapper {
 public:
  // The entity goes to the base class, which forwards the operations that are not overridden here;
  // the error is kept for get_shm_id.
  FailingShmService(std::shared_ptr<DataBrokerRegistration> entity, boost::exception_ptr error)
      : AsyncDataBrokerRegistrationImplWrapper(std::move(entity)), error_(std::move(error)) {}
  // The call itself returns normally and the failure travels in the future, unlike in
  // ServiceExceptionTest, where the service throws. The exception is set before the local promise
  // is destroyed, so the future holds this error and not a broken promise.
  tavo::quib::future<std::string> get_shm_id(const std::string&) override {
    tavo::quib::promise<std::string> promise;
    promise.set_exception(error_);
    return promise.get_future();
  }

 private:
  boost::exception_ptr error_;
};

class DataBrokerErrorTest : public BrokerServiceFixture {
 protected:
  // Runs one failing call from client to service and back. It does not use serveMock, because that
  // registers the synchronous form, while this service must be registered as
  // AsyncDataBrokerRegistration. The strict mock behind it has no expectations, so a get_shm_id
  // forwarded to it would fail the test.
  Caught shmIdFailureOf(boost::exception_ptr error) {
    startServer();
    server_->registerService<AsyncDataBrokerRegistration>(
        "Broker1", std::make_shared<FailingShmService>(service_, std::move(error)));
    client_ = makeClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(REPLY_TIME_MS);
    return inspect(thrownBy([&] { client_->get_shm_id("s"); }));
  }
};

// boost::copy_exception wraps the object in a type derived from it, so it can still be caught as a
// QuibException. The client sees the same form of text as for an exception thrown by a synchronous
// service.
TEST_F(DataBrokerErrorTest, ExceptionInAServiceFutureReachesTheClientWithItsText) {
  const Caught caught = shmIdFailureOf(boost::copy_exception(QuibException("segment gone")));
  EXPECT_EQ("UnhandledRemoteException", caught.kind);
  EXPECT_EQ("Code:7 Message:segment gone", caught.text);
}

// NotStandard has no text to carry over, so the client gets the same "Unknown" as for the thrown
// int in ServiceExceptionTest.
TEST_F(DataBrokerErrorTest, NonStandardExceptionInAServiceFutureIsUnknown) {
  struct NotStandard {};
  const Caught caught = shmIdFailureOf(boost::copy_exception(NotStandard{}));
  EXPECT_EQ("UnhandledRemoteException", caught.kind);
  EXPECT_EQ("Code:7 Message:Unknown", caught.text);
}

// The service sleeps 1500 ms and the client waits 300 ms, which leaves a wide margin on a slow
// machine. The text "timeout" has no "Code:" prefix: the client raises this exception itself
// instead of reading it from a reply.
TEST_F(DataBrokerErrorTest, SlowServiceTimesOutAtTheReplyTime) {
  EXPECT_CALL(*service_, get_heartbeat_timeout()).WillOnce(Invoke([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return 6;
  }));
  startServer();
  server_->registerService<DataBrokerRegistration>("Broker1", service_);
  // A separate client is made because serveMock would connect one with a reply time of 10000 ms,
  // which the 1500 ms sleep would not exceed.
  auto client = makeClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(300);

  const Caught caught = inspect(thrownBy([&] { client->get_heartbeat_timeout(); }));
  EXPECT_EQ("TimeoutException", caught.kind);
  EXPECT_EQ("timeout", caught.text);
  // The client gave up after about 300 ms, so roughly 1200 ms of the service's sleep remain at
  // this point.
  server_->unregisterService("Broker1");  // waits for the slow call
}

// This form of registerService takes the service type as a string, so a mismatch shows at run time
// and not at compile time. The first call passes an entity that is no broker service at all; the
// second passes a valid synchronous service under the asynchronous name. The error names the form
// that was asked for, not the one that was given.
TEST_F(DataBrokerErrorTest, RegisteringAnotherTypeIsRefusedWithTheExpectedForm) {
  struct NotAService : tavo::quib::rr::RrEntity {};
  auto entity = std::make_shared<NotAService>();
  const std::string sync = "tavo_vyx_datatransfer_DataBrokerRegistration";
  const std::string async = "tavo_vyx_datatransfer_AsyncDataBrokerRegistration";
  startServer();

  Caught caught =
      inspect(thrownBy([&] { server_->registerService("Broker1", entity, sync, "vyxdatatransfericd", "x"); }));
  EXPECT_EQ("QuibException", caught.kind);
  EXPECT_EQ(
      "Invalid service implementation. Should be: "
      "::tavo::vyx::datatransfer::DataBrokerRegistration",
      caught.text);

  caught = inspect(thrownBy([&] { server_->registerService("Broker1", service_, async, "vyxdatatransfericd"); }));
  EXPECT_EQ("QuibException", caught.kind);
  EXPECT_EQ(
      "Invalid service implementation. Should be: "
      "::tavo::vyx::datatransfer::AsyncDataBrokerRegistration",
      caught.text);
}

// Requests written by hand on a raw ZeroMQ socket reach the real server's dispatcher. The
// server starts at the first request, after the test has set the mock's expectations.
class RawRequestTest : public BrokerServiceFixture {
 protected:
  // Sends the payload as one request and returns the parsed reply. It can be called several times
  // in a test: the calls share the server but use a new socket each, so a reply to one call cannot
  // turn up in the next.
  wire::DataBrokerRegistration_Reply send(const std::string& payload) {
    // The server starts in the first call and later calls reuse it, so the expectations for every
    // request of a test must be set before its first send.
    if (!server_) serveMock();
    // A dealer socket adds no empty delimiter frame, as a request socket would, so the frames sent
    // below are exactly those that reach the server.
    zmq::socket_t dealer(context_, zmq::socket_type::dealer);
    // When nothing arrives for 15 seconds, recv gives an empty result and the loop below throws,
    // so a silent server fails the test instead of hanging it.
    dealer.set(zmq::sockopt::rcvtimeo, 15000);
    // With no linger, closing the socket drops unsent messages, so the destructor of context_ does
    // not wait for them.
    dealer.set(zmq::sockopt::linger, 0);
    dealer.connect("tcp://127.0.0.1:" + std::to_string(port_));
    ::tavo::quib::rux::rr::RuxHeader header;
    header.set_typehash(0xaba722d0u);
    header.set_sampleseq(1);
    // Path, header and payload form one multipart message in this order; sndmore on the first two
    // ties them to the last.
    dealer.send(zmq::buffer(std::string("/broker/Broker1")), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(header.SerializeAsString()), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(payload), zmq::send_flags::none);

    zmq::message_t frame;
    std::string last;
    // Reads to the end of the multipart reply and keeps the last frame, which carries the payload.
    // The frame object is reused, so its text is copied out before the next recv replaces it.
    do {
      if (!dealer.recv(frame)) throw std::runtime_error("no reply");
      last = frame.to_string();
    } while (frame.more());
    wire::DataBrokerRegistration_Reply reply;
    // An ASSERT macro would not compile here, since it returns without a value. On a parse failure
    // the test is marked as failed and continues with what was parsed.
    EXPECT_TRUE(reply.ParseFromString(last));
    return reply;
  }

  zmq::context_t context_;
};

// The mutable calls mark header and data as present though they are empty. The request therefore
// parses, and what remains wrong is the absent operation: code 6 and not the parse error's code 4.
// The reply carries no text of its own.
TEST_F(RawRequestTest, RequestWithoutOperationIsAnsweredWithCode6) {
  wire::DataBrokerRegistration_Request request;
  request.mutable_header();
  request.mutable_data();
  const auto reply = send(request.SerializeAsString());
  EXPECT_EQ(6, reply.header().code());
  EXPECT_FALSE(reply.header().has_exceptionmessage());
  EXPECT_FALSE(reply.has_data());
}

// The values are chosen to expose a wrong field type: a negative latency and result, a timestamp
// of 2^63, which is one more than the signed 64-bit maximum, and an empty string that must stay in
// the list.
TEST_F(RawRequestTest, RequestBuiltFromTheSchemaIsServedAndAnswered) {
  EXPECT_CALL(*service_, RegisterPublisher("cam1", -5, 10, 4096, 100, true, "rux.ps://*:5100/c")).WillOnce(Return(-7));
  EXPECT_CALL(*service_, UpdateStatistics("cam1", 1 << 20, std::uint64_t{1} << 63));
  EXPECT_CALL(*service_, GetConnectedBrokers()).WillOnce(Return(StringList{"b1", ""}));

  wire::DataBrokerRegistration_Request request;
  request.mutable_header();
  auto* publisher = request.mutable_data()->mutable_registerpublisher();
  publisher->set_data_stream_identifier("cam1");
  publisher->set_latency(-5);
  publisher->set_deadline(10);
  publisher->set_max_data_sample_size(4096);
  publisher->set_number_of_samples(100);
  publisher->set_compute_checksum(true);
  publisher->set_publishing_uri("rux.ps://*:5100/c");
  auto reply = send(request.SerializeAsString());
  EXPECT_EQ(0, reply.header().code());
  EXPECT_EQ(-7, reply.data().registerpublisher().retval());

  // The request object from above is reused. RegisterPublisher is expected once, so the test would
  // fail if the server ran it again for this request.
  auto* statistics = request.mutable_data()->mutable_updatestatistics();
  statistics->set_data_stream_identifier("cam1");
  statistics->set_datavec_size(1 << 20);
  statistics->set_source_timestamp(std::uint64_t{1} << 63);
  reply = send(request.SerializeAsString());
  EXPECT_EQ(0, reply.header().code());
  // The operation returns nothing, so the presence of its empty answer is what can be checked.
  EXPECT_TRUE(reply.data().has_updatestatistics());

  request.mutable_data()->mutable_getconnectedbrokers();
  reply = send(request.SerializeAsString());
  EXPECT_THAT(reply.data().getconnectedbrokers().retval(), ::testing::ElementsAre("b1", ""));
}

// An empty payload is a valid encoding of no fields, so parsing refuses it for the required fields
// it lacks. The mock has no expectations: a payload that reached the service would fail the test.
// One server answers all three, so a refused request does not stop it from serving.
TEST_F(RawRequestTest, UnparsableRequestsAreAnsweredWithCode4) {
  wire::DataBrokerRegistration_Request lacksRequiredField;
  lacksRequiredField.mutable_header();
  lacksRequiredField.mutable_data()->mutable_get_shm_id();  // data_stream_identifier missing
  // The escape \x01 ends before the g because g is no hexadecimal digit; a word that begins with a
  // to f would be drawn into it. SerializePartialAsString is needed because SerializeAsString
  // expects the required fields to be set.
  for (const std::string& payload :
       {std::string(), std::string("\xff\x01garbage"), lacksRequiredField.SerializePartialAsString()}) {
    const auto reply = send(payload);
    EXPECT_EQ(4, reply.header().code());
    EXPECT_EQ("Invalid Request: Request parsing failed", reply.header().exceptionmessage());
    EXPECT_FALSE(reply.has_data());
  }
}

// A server played by hand: answers each request with the reply that `answer` builds.
class FakeServerTest : public ::testing::Test {
 protected:
  // Binds, starts the worker and connects the client. A ZeroMQ socket must not be used by two
  // threads at once: this thread sets router_ up, and from the thread's start on just the worker
  // touches it. The answer is captured by value since the worker outlives this call. Call it once
  // per test, because assigning to a running std::thread terminates the program.
  void serve(std::function<wire::DataBrokerRegistration_Reply()> answer) {
    port_ = FreePort();
    router_.bind("tcp://127.0.0.1:" + std::to_string(port_));
    router_.set(zmq::sockopt::linger, 0);
    worker_ = std::thread([this, answer] {
      // The short time-out makes recv return without a message, so the loop looks at stop_ again
      // and TearDown waits about 200 ms at most for an idle worker.
      router_.set(zmq::sockopt::rcvtimeo, 200);
      while (!stop_) {
        std::vector<zmq::message_t> frames;
        zmq::message_t frame;
        if (!router_.recv(frame)) continue;
        frames.push_back(std::move(frame));
        while (frames.back().more()) {
          zmq::message_t next;
          if (!router_.recv(next)) break;
          frames.push_back(std::move(next));
        }
        if (frames.size() != 4) continue;  // identity, path, header, payload
        {
          // The request is stored before the reply goes out, so once a client call has returned,
          // requests() already contains it.
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(frames[3].to_string());
        }
        // The router socket takes the first frame as the address of the peer, so the identity must
        // lead. Path and header go back as they came, and the reply thus bears the header of its
        // own request.
        router_.send(frames[0], zmq::send_flags::sndmore);
        router_.send(frames[1], zmq::send_flags::sndmore);
        router_.send(frames[2], zmq::send_flags::sndmore);
        router_.send(zmq::buffer(answer().SerializeAsString()), zmq::send_flags::none);
      }
    });
    const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(port_) + "/broker/Broker1";
    auto quib = tavo::quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
    client_ = quib->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
        network::uri(uri), {tavo::quib::rr::qos::ReplyTime(10000)}, {});
  }

  // The client goes first, while the worker can still answer. The worker must then be joined
  // before the members it uses are destroyed. A test that never called serve has no thread to
  // join.
  void TearDown() override {
    client_.reset();
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }

  // The payloads of the requests received so far, parsed.
  std::vector<wire::DataBrokerRegistration_Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<wire::DataBrokerRegistration_Request> parsed(requests_.size());
    for (std::size_t i = 0; i < requests_.size(); ++i) {
      EXPECT_TRUE(parsed[i].ParseFromString(requests_[i]));
    }
    return parsed;
  }

  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  zmq::context_t context_;
  // Declared after context_, and so destroyed before it: the context's destructor waits until its
  // sockets are closed.
  zmq::socket_t router_{context_, zmq::socket_type::router};
  std::atomic<bool> stop_{false};
  std::thread worker_;
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> client_;
};

// The reply has a code but no message, so the client fills in a text of its own. Code 6 arrives as
// a plain QuibException, whereas code 7 in the tests above arrives as UnhandledRemoteException.
TEST_F(FakeServerTest, ErrorReplyReachesTheClientAsQuibException) {
  serve([] {
    wire::DataBrokerRegistration_Reply reply;
    reply.mutable_header()->set_code(::tavo::quib::rux::rr::UNKNOWN_OPERATION);
    return reply;
  });
  const Caught caught = inspect(thrownBy([&] { client_->get_number_of_samples("s"); }));
  EXPECT_EQ("QuibException", caught.kind);
  EXPECT_EQ("Code:6 Message:Unknown error message", caught.text);
}

// The client reads the result field of the operation it called. In this reply that field is unset
// for the first four calls, and Protocol Buffers then gives the default: empty, 0 or false. The
// last call matches the reply and gets 99, which shows that the reply itself was readable.
TEST_F(FakeServerTest, ReplyOfAnotherOperationGivesDefaultResults) {
  serve([] {
    wire::DataBrokerRegistration_Reply reply;
    reply.mutable_header()->set_code(::tavo::quib::rux::rr::COMPLETED);
    reply.mutable_data()->mutable_get_heartbeat_interval()->set_retval(99);
    return reply;
  });
  EXPECT_EQ("", client_->get_shm_id("s"));
  EXPECT_EQ(0, client_->get_number_of_samples("s"));
  EXPECT_FALSE(client_->CheckPublisherExists("s"));
  EXPECT_TRUE(client_->GetRegisteredStreams().empty());
  EXPECT_EQ(99, client_->get_heartbeat_interval());
}

// The reply has no data, which is enough for the calls to complete; their results are not looked
// at. What counts is what the worker recorded.
TEST_F(FakeServerTest, RequestsCarryTheArgumentsInTheSchemasFields) {
  serve([] {
    wire::DataBrokerRegistration_Reply reply;
    reply.mutable_header()->set_code(::tavo::quib::rux::rr::COMPLETED);
    return reply;
  });
  client_->RegisterRemoteSubscriber("broker-a", "uuid-2", "cam1", -5, 7);
  client_->UpdateStatistics("cam1", 1 << 20, std::uint64_t{1} << 63);
  client_->GetRegisteredStreams();

  // Protocol Buffers messages have no equality operator, so the expected calls are built from the
  // schema and compared as serialized bytes. This also covers presence: the call without arguments
  // must still name its operation.
  wire::DataBrokerRegistration_Call subscriber;
  auto* in = subscriber.mutable_registerremotesubscriber();
  in->set_remote_broker("broker-a");
  in->set_subscriber_uuid("uuid-2");
  in->set_data_stream_identifier("cam1");
  in->set_latency(-5);
  in->set_deadline(7);
  wire::DataBrokerRegistration_Call statistics;
  statistics.mutable_updatestatistics()->set_data_stream_identifier("cam1");
  statistics.mutable_updatestatistics()->set_datavec_size(1 << 20);
  statistics.mutable_updatestatistics()->set_source_timestamp(std::uint64_t{1} << 63);
  wire::DataBrokerRegistration_Call streams;
  streams.mutable_getregisteredstreams();

  const auto received = requests();
  // A fatal check, because the lines below index into the vector.
  ASSERT_EQ(3u, received.size());
  EXPECT_EQ(subscriber.SerializeAsString(), received[0].data().SerializeAsString());
  EXPECT_EQ(statistics.SerializeAsString(), received[1].data().SerializeAsString());
  EXPECT_EQ(streams.SerializeAsString(), received[2].data().SerializeAsString());
}

// The adapter that serves a synchronous service through the asynchronous form.
class AdapterTest : public ::testing::Test {
 protected:
  // Capturing the operation by reference works because the adapter calls the service before it
  // returns, which the check for a ready future confirms. An exception that left the adapter call
  // directly would not be caught here; it has to come out of get().
  Caught failureOf(std::function<std::string()> operation) {
    EXPECT_CALL(*service_, get_shm_id("s")).WillOnce(Invoke([&](const std::string&) { return operation(); }));
    auto future = adapter_.get_shm_id("s");
    EXPECT_TRUE(future.is_ready());
    return inspect(thrownBy([&] { future.get(); }));
  }

  std::shared_ptr<::testing::StrictMock<MockDataBrokerRegistration>> service_ =
      std::make_shared<::testing::StrictMock<MockDataBrokerRegistration>>();
  AsyncDataBrokerRegistrationImplWrapper adapter_{service_};
};

TEST_F(AdapterTest, ResultIsAReadyFuture) {
  EXPECT_CALL(*service_, GetRegisteredStreams()).WillOnce(Return(StringList{"a"}));
  EXPECT_CALL(*service_, UpdateHeartbeat("u"));
  auto streams = adapter_.GetRegisteredStreams();
  auto heartbeat = adapter_.UpdateHeartbeat("u");
  ASSERT_TRUE(streams.is_ready());
  ASSERT_TRUE(heartbeat.is_ready());
  EXPECT_EQ(StringList{"a"}, streams.get());
  heartbeat.get();
}

// The exception's own type is lost in the adapter: code that waits on the future cannot catch a
// TimeoutException thrown by the service, just a QuibException with its text.
TEST_F(AdapterTest, DerivedQuibExceptionArrivesAsPlainQuibException) {
  const Caught caught = failureOf([]() -> std::string { throw TimeoutException("late"); });
  EXPECT_EQ("QuibException", caught.kind);
  EXPECT_EQ("late", caught.text);
}

TEST_F(AdapterTest, OtherStandardExceptionLosesItsText) {
  const Caught caught = failureOf([]() -> std::string { throw std::out_of_range("index"); });
  EXPECT_EQ("std::exception", caught.kind);
  // The text of a plain std::exception depends on the standard library, so the expected value is
  // taken from a real one.
  EXPECT_STREQ(std::exception().what(), caught.text.c_str());
}

// failureOf is not used here because inspect reports such a type as "other"; EXPECT_THROW also
// proves that it is still an int.
TEST_F(AdapterTest, NonStandardExceptionIsKept) {
  EXPECT_CALL(*service_, get_shm_id("s")).WillOnce(Invoke([](const std::string&) -> std::string { throw 5; }));
  auto future = adapter_.get_shm_id("s");
  EXPECT_THROW(future.get(), int);
}

}  // namespace
}  // namespace test
}  // namespace vyx
