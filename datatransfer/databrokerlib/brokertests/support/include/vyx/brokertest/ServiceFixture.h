#ifndef VYX_BROKERTEST_SERVICE_FIXTURE_H
#define VYX_BROKERTEST_SERVICE_FIXTURE_H

#include <log4cplus/logger.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "quib/LoadQuib.h"
#include "quib/rux/RuxSettings.h"

#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {

// A logger whose lines the test reads.
struct CapturedLogger {
  log4cplus::Logger l4 = log4cplus::Logger::getInstance(UniqueName("broker"));
  LogCapture capture{l4};
  VyxLogger logger{(l4.setLogLevel(log4cplus::TRACE_LOG_LEVEL), l4)};
};

// The broker service with some of its inner operations opened for tests.
class InspectableService : public VyxConnectionManager {
 public:
  using VyxConnectionManager::CreateSubscriptionUri;
  using VyxConnectionManager::VyxConnectionManager;
  // The body of a segment-freeing thread, run on the caller's thread.
  void RunFreeShmThread(const std::string& stream, int timeout, uint64_t generation) {
    ++thread_counter;
    FreeShmThread(streams.Get(stream), stream, timeout, generation);
  }
  uint64_t Generation(const std::string& stream) { return streams.Get(stream)->generation(); }
  // Segment-freeing threads that have not ended yet.
  int32_t FreeingThreads() const { return thread_counter; }
  size_t RemoteBrokerClients() {
    std::lock_guard<std::mutex> lock(vyx_clients_mutex);
    return vyx_clients.size();
  }
  void LimitRemoteBrokerClients(size_t limit) { max_remote_broker_clients = limit; }
  // The byte bound of the queues of the topics on which streams are forwarded from now on.
  void BoundForwardingQueues(size_t bytes) {
    forwarding_properties[tavo::quib::RuxSettings::PS_MAX_QUEUED_BYTES.key] = std::to_string(bytes);
  }
  // The stream's lifecycle lock: registrations and notices of the stream wait while it is held.
  std::unique_lock<std::mutex> HoldStream(const std::string& stream) {
    return std::unique_lock<std::mutex>(streams.Get(stream)->lifecycle());
  }

  // Answers get_max_data_sample_size with `answer` (none: the service's own answer).
  void AnswerSampleSize(std::function<int32_t(const std::string&)> answer) {
    std::lock_guard<std::mutex> lock(answer_mutex);
    sample_size_answer = std::move(answer);
  }
  int32_t get_max_data_sample_size(const std::string& stream) override {
    std::function<int32_t(const std::string&)> answer;
    {
      std::lock_guard<std::mutex> lock(answer_mutex);
      answer = sample_size_answer;
    }
    return answer ? answer(stream) : VyxConnectionManager::get_max_data_sample_size(stream);
  }

  // Counts the heartbeats received per identifier.
  void UpdateHeartbeat(const std::string& identifier) override {
    {
      std::lock_guard<std::mutex> lock(heartbeat_count_mutex);
      ++heartbeat_counts[identifier];
    }
    VyxConnectionManager::UpdateHeartbeat(identifier);
  }
  int HeartbeatCount(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(heartbeat_count_mutex);
    return heartbeat_counts[identifier];
  }
  // The time of the client's last heartbeat as recorded; none when there is no record.
  std::optional<VyxHeartbeatClock::TimePoint> LastHeartbeat(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    const auto it = heartbeats.find(identifier);
    if (it == heartbeats.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex heartbeat_count_mutex;
  std::map<std::string, int> heartbeat_counts;
  std::mutex answer_mutex;
  std::function<int32_t(const std::string&)> sample_size_answer;
};

// A broker service on real segments, with its own settings file, segment manager (named by a
// free port) and heartbeat clock. The topics' port range is the process's: a private
// configuration folder with a range of free loopback ports, set once before any thread runs.
class ServiceUnderTest {
 public:
  explicit ServiceUnderTest(BrokerIni ini = QuickIni(), int broker_port = FreePort())
      : config(ini), port(std::to_string(broker_port)), uri("rux.rr://127.0.0.1:" + port + "/broker") {
    ProcessConfig();
    memory_manager = std::make_unique<VyxMemoryManager>(&log.logger, port);
    service = std::make_unique<InspectableService>(memory_manager.get(), &log.logger, uri, config.file(), clock);
  }
  ~ServiceUnderTest() {
    if (service) {
      service->UnregisterSubscribers();
      service->UnregisterPublishers();
    }
    service.reset();  // deletes the remaining segments
  }

  // Short waits, so that tests do not sleep for the defaults.
  static BrokerIni QuickIni() {
    BrokerIni ini;
    ini.shm_timeout = 2;
    return ini;
  }
  static const BrokerConfigFolder& ProcessConfig() {
    static const BrokerConfigFolder folder(ProcessIni());
    static const bool used = (folder.Use(), true);
    (void)used;
    return folder;
  }

  // The process's port range.
  static const BrokerIni& ProcessIni() {
    static const BrokerIni ini = [] {
      BrokerIni range;
      range.min_port = FreePortRange(PROCESS_PORTS);
      range.max_port = range.min_port + PROCESS_PORTS - 1;
      return range;
    }();
    return ini;
  }

  static const int PROCESS_PORTS = 16;
  CapturedLogger log;
  BrokerConfigFolder config;
  std::string port;
  std::string uri;
  std::shared_ptr<FakeHeartbeatClock> clock = std::make_shared<FakeHeartbeatClock>();
  std::unique_ptr<VyxMemoryManager> memory_manager;
  std::unique_ptr<InspectableService> service;
};

// A broker service that other brokers reach through a middleware server at its URI.
class ServedService : public ServiceUnderTest {
 public:
  explicit ServedService(BrokerIni ini = QuickIni(), int broker_port = FreePort())
      : ServiceUnderTest(ini, broker_port) {
    Serve();
  }
  ~ServedService() { StopServing(); }

  // Serves (again) at the service's URI.
  void Serve() {
    const network::uri address(uri);
    server = tavo::quib::loadQuibForUri(address, {})
                 ->getQuib(address)
                 ->createServer(address, tavo::quib::rr::qos::QoSList(), {});
    server->registerService<tavo::vyx::datatransfer::DataBrokerRegistration>(
        "Broker1", std::shared_ptr<tavo::vyx::datatransfer::DataBrokerRegistration>(
                       service.get(), [](tavo::vyx::datatransfer::DataBrokerRegistration*) {}));
  }
  // Waits for the calls in progress and closes the server; other brokers reach nobody there.
  void StopServing() {
    if (!server) return;
    server->unregisterService("Broker1");
    server.reset();
  }
  // The URI by which clients reach the service.
  std::string ClientUri() const { return uri + "/Broker1"; }

  std::unique_ptr<tavo::quib::rr::Server> server;
};

}  // namespace test
}  // namespace vyx

#endif
