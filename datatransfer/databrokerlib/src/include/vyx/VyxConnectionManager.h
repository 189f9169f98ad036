#ifndef VYX_CONNECTION_MANAGER_H
#define VYX_CONNECTION_MANAGER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "quib/QuibProperties.h"
#include "vyx/ConfigurationKeys.h"
#include "vyx/VyxHeartbeatClock.h"
#include "vyx/VyxStatistics.h"
#include "vyx/VyxStreamRecords.h"
#include "vyx/icd/datatransfer/DataBrokerRegistration.h"
#include "vyx/icd/datatransfer/NotificationType.h"

namespace vyx {

class VyxClient;
class VyxDataConsumer;
class VyxDataProducer;
class VyxLogger;
class VyxMemoryManager;
class PeriodicThread;
class VyxStreamForwarder;

// The data broker's service "Broker1": registers publishers and subscribers, supervises their
// heartbeats, keeps per-stream statistics, notifies subscribers, frees segments whose
// publisher left and forwards streams between brokers.
//
// Lock order: a stream's lifecycle lock (one stream at a time), then vyx_clients_mutex while
// the remote brokers' clients are looked up or called. The lock of the stream records,
// heartbeat_mutex and connected_brokers_mutex are held alone and briefly. Endpoints are called
// on shared copies with at most the lifecycle lock held; consumers and clients of remote brokers
// are stopped and destroyed with no lock held, since their threads call into this object.
class VyxConnectionManager : public tavo::vyx::datatransfer::DataBrokerRegistration {
 public:
  using NotificationType = tavo::vyx::datatransfer::NotificationType;

  VyxConnectionManager(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string, std::string config);
  // The same with the clock by which heartbeat ages are measured.
  VyxConnectionManager(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string, std::string config,
                       std::shared_ptr<const VyxHeartbeatClock> clock);
  ~VyxConnectionManager() override;

  void Init(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string, std::string config);
  void PrintConfigValues();
  void StartHeartbeat();
  void StopHeartbeat();

  // DataBrokerRegistration
  // Raises an error reply (UnknownClientReply) for an identifier that has no registration here.
  void UpdateHeartbeat(const std::string& identifier) override;
  int32_t RegisterPublisher(const std::string& data_stream_identifier, int32_t latency, int32_t deadline,
                            int32_t max_data_sample_size, int32_t number_of_samples, bool compute_checksum,
                            const std::string& publishing_uri) override;
  int32_t UnregisterPublisher(const std::string& data_stream_identifier) override;
  void PublishData(const std::string& data_stream_identifier) override;
  int32_t RegisterSubscriber(const std::string& subscriber_uuid, const std::string& data_stream_identifier,
                             const std::string& remote_broker_uri, int32_t latency, int32_t deadline) override;
  int32_t RegisterRemoteSubscriber(const std::string& remote_broker, const std::string& subscriber_uuid,
                                   const std::string& data_stream_identifier, int32_t latency,
                                   int32_t deadline) override;
  int32_t UnregisterSubscriber(const std::string& data_stream_identifier, const std::string& subscriber_uuid) override;
  int32_t get_max_data_sample_size(const std::string& data_stream_identifier) override;
  int32_t get_number_of_samples(const std::string& data_stream_identifier) override;
  std::string get_publishing_uri(const std::string& data_stream_identifier) override;
  int32_t get_notification_port(const std::string& data_stream_identifier) override;
  std::vector<std::string> get_statistics(const std::string& data_stream_identifier) override;
  int32_t get_heartbeat_interval() override;
  int32_t get_heartbeat_timeout() override;
  bool get_compute_checksum(const std::string& data_stream_identifier) override;
  std::string get_shm_id(const std::string& data_stream_identifier) override;
  bool CheckPubRegistrationPermitted(const std::string& data_stream_identifier) override;
  bool CheckPublisherExists(const std::string& data_stream_identifier) override;
  bool CheckRemotePublisherExists(const std::string& remote_broker_uri,
                                  const std::string& data_stream_identifier) override;
  void UpdateStatistics(const std::string& data_stream_identifier, int32_t datavec_size,
                        uint64_t source_timestamp) override;
  int32_t GetMaxPossibleBufferSize(int32_t max_data_sample_size) override;
  std::vector<std::string> GetRegisteredStreams() override;
  std::vector<std::string> GetConnectedBrokers() override;

  // Start-up: the segments of this broker's name prefix that an earlier broker left get the
  // time-out of a publisher that left; those whose stream gets no publisher within it are
  // removed.
  void RemoveLeftoverSegments();

  // Shutdown begins: the pause of a registration in progress and the segment-freeing threads
  // end at once, so that the service's unregistration does not wait for them.
  void StopWaiting();
  // Shutdown: every publisher, every subscriber (nobody is told).
  int32_t UnregisterPublishers();
  int32_t UnregisterSubscribers();
  // Drops the subscriber whose heartbeat is missing.
  void SearchAndUnregSubscriber(std::string identifier);
  // Drops the stream's publisher whose last heartbeat is `last_heartbeat`; nothing when it was
  // heard of since, or registers again.
  void DropPublisher(const std::string& data_stream_identifier, VyxHeartbeatClock::TimePoint last_heartbeat);
  // Whether the stream's registered publisher may register again (anew, from another process
  // too): its last heartbeat is more than one heartbeat interval old.
  bool CheckPublisherReregistration(const std::string& data_stream_identifier);

  // Publisher notices of a stream received from another broker.
  void ProcessNotificationEvent(NotificationType type, const std::string& data_stream_identifier);
  void PubRegNotification(const std::string& data_stream_identifier);
  void PubUnregNotification(const std::string& data_stream_identifier);

 protected:
  void LoadDefaults();
  std::string GetConfigPath();
  void ReadIni();
  void CheckHeartbeats();

  void CreateStatistics(const std::string& data_stream_identifier, int32_t number_of_samples);
  void ResetStatistics(const std::string& data_stream_identifier);

  bool CheckStreamIdInUse(const std::string& data_stream_identifier);
  // Whether a publisher may register the stream: no publisher is registered (or registering),
  // or the registered one registers again (it names the stream's data topic, or it missed
  // heartbeats). Called under the stream's lifecycle lock.
  bool PublisherRegistrationPermitted(const std::string& data_stream_identifier, const std::string& publishing_uri);
  // False, with one log line, for an identifier outside the safe set of stream names.
  bool CheckStreamIdentifier(const std::string& data_stream_identifier, const std::string& where);
  // PUB_REG to the local subscribers and the subscribing brokers of the stream.
  void NotifySubscribers(const std::string& data_stream_identifier, VyxDataConsumer& consumer);
  // Announces a sample to the subscribing brokers: wakes the stream's forwarding thread.
  void Forward(const std::string& data_stream_identifier);
  // Copies the unread samples out of the segment and publishes them on `producer`, the
  // stream's data topic; runs on the stream's forwarding thread.
  void Publish(const std::string& data_stream_identifier, VyxDataProducer& producer);
  // The stream's publisher side taken out of its record (under the records' lock): the
  // producer, with the forwarding thread that publishes on it. Both go with no lock of the
  // records held; the forwarding thread first, so that the samples announced so far reach
  // the subscribing brokers.
  struct PublisherSide {
    std::shared_ptr<VyxDataProducer> producer;
    std::unique_ptr<VyxStreamForwarder> forwarder;
  };
  static PublisherSide TakePublisherSide(VyxStreamRecord& record);
  // UnregisterPublisher under the stream's lifecycle lock.
  void UnregisterPublisherLocked(const std::shared_ptr<VyxStreamRecord>& record,
                                 const std::string& data_stream_identifier);

  // Body of a segment-freeing thread: keeps the segment up to `timeout` seconds for the
  // publisher's return; `generation` is the stream's lifecycle generation at the publisher's
  // unregistration. The thread is handed the stream's record when it is started, so that the
  // record (and its generation) lives as long as the thread. A segment without readers goes at
  // once, unless it is a leftover of an earlier broker (`leftover`), which waits the whole time
  // and stays when a registration adopted it meanwhile.
  void FreeShmThread(const std::shared_ptr<VyxStreamRecord>& record, const std::string& data_stream_identifier,
                     int timeout, uint64_t generation, bool leftover = false);
  void StartFreeShmThread(const std::shared_ptr<VyxStreamRecord>& record, const std::string& data_stream_identifier,
                          uint64_t generation, bool leftover = false);
  // Wakes the segment-freeing threads: a publisher came back, a consumer went, or the service
  // stops.
  void WakeSegmentReleases();
  // Waits `duration`, or less when the service stops meanwhile.
  void PauseUnlessStopping(std::chrono::milliseconds duration);
  // Whether the publisher came back since `generation`.
  bool PublisherReturned(VyxStreamRecord& record, uint64_t generation);
  // SHM_DEL to the local subscribers and deletion of the segment, unless the publisher came
  // back meanwhile or (for a leftover) a registration adopted the segment.
  void ReleaseSegment(VyxStreamRecord& record, const std::string& data_stream_identifier, uint64_t generation,
                      bool leftover);
  // The segment manager's CreateSharedMemory; a segment found under the stream's name that had
  // to be deleted first (damaged, or of other sizes) is announced with SHM_DEL to the local
  // subscribers, who may have it mapped.
  int32_t CreateSegment(const std::string& data_stream_identifier, int32_t max_data_sample_size,
                        int32_t number_of_samples);
  // Stops the broker's reader of the stream's segment and deletes the segment.
  void DeleteSegment(const std::string& data_stream_identifier);

  // The streams with a consumer, and the uuids of a stream's subscribers.
  std::vector<std::string> SubscribedStreams();
  std::vector<std::string> SubscriberUuids(const std::string& data_stream_identifier);

  int32_t RegisterLocalSubscriber(std::string subscriber_uuid, std::string data_stream_identifier, int32_t latency,
                                  int32_t deadline);
  int32_t RegisterLocalSubscriberRemote(std::string subscriber_uuid, std::string data_stream_identifier,
                                        std::string remote_broker_uri, int32_t latency, int32_t deadline);
  // -3 when a publisher of this broker has the stream, -4 when this broker keeps clients of as
  // many remote brokers as it may, -1 when the remote broker has no publisher of it; 1 after the
  // uuid was recorded at the remote broker's client (`client`).
  int32_t CheckPublisherUsingStream(std::string data_stream_identifier, std::string remote_broker_uri,
                                    const std::string& subscriber_uuid, std::shared_ptr<VyxClient>& client);
  // Registers the uuid at the remote broker; for the stream's first subscriber here it makes the
  // local copy and subscribes to the remote broker's data topic first. `made` holds a consumer
  // that is not (yet) in the stream's record, for the caller to destroy with no lock held.
  void SubscribeRemoteStream(const std::shared_ptr<VyxClient>& client, const std::string& subscriber_uuid,
                             const std::string& data_stream_identifier, const std::string& remote_broker_uri,
                             int32_t latency, int32_t deadline, bool& segment_created,
                             std::shared_ptr<VyxDataConsumer>& made);
  // The uuid is unregistered at the remote broker and forgotten by its client; returns the
  // client when it holds no uuid any more (taken out of vyx_clients, to be destroyed by the
  // caller with no lock held).
  std::shared_ptr<VyxClient> TakeBackRemoteUuid(const std::string& remote_broker_uri,
                                                const std::string& subscriber_uuid);
  // The remote broker's client when it holds no uuid (taken out of vyx_clients, to be destroyed
  // by the caller with no lock held).
  std::shared_ptr<VyxClient> TakeUnusedClient(const std::string& remote_broker_uri);
  std::string CreateSubscriptionUri(std::string publishing_uri, std::string remote_broker_uri) const;
  bool CheckSharedMemoryRecreation(const std::string& data_stream_identifier, int32_t max_data_sample_size,
                                   int32_t number_of_samples);
  // The brokers of the stream's remote subscribers.
  std::set<std::string> SubscribingBrokers(const VyxDataConsumer& consumer);
  // Waits, at most half the reply time, until the stream's data topic has taken in one
  // subscription per subscribing broker: a broker subscribes before it registers here.
  void AwaitDataTopicSubscriptions(const std::string& data_stream_identifier, const VyxDataProducer& producer,
                                   std::size_t brokers);
  // Waits, at most a second, until the stream's notification topic has taken in more than the
  // `at_registration` subscriptions it had when the joining subscriber registered (one more:
  // its own, as a rule).
  void AwaitJoiningSubscription(const std::string& data_stream_identifier, const std::string& subscriber_uuid,
                                const VyxDataConsumer& consumer, std::size_t at_registration);
  // Waits until `count` reaches `wanted`, at most `limit`: the count when the time ran out;
  // none when it was reached or is not counted.
  static std::optional<std::size_t> AwaitSubscriptions(const std::function<std::optional<std::size_t>()>& count,
                                                       std::size_t wanted, std::chrono::milliseconds limit);
  // A consumer of the remote stream, subscribed and writing into the local copy.
  std::shared_ptr<VyxDataConsumer> CreateDataConsumer(const std::string& data_stream_identifier,
                                                      const std::string& remote_broker_uri, int32_t latency,
                                                      int32_t deadline, const std::string& subscription_uri,
                                                      int32_t number_of_samples);
  // Heap pages for the copies of the stream's samples that forwarding to or from another broker
  // makes, faulted in before the stream flows (VyxBrokerHeap): otherwise the first samples wait
  // for them and the rings behind fill up.
  void PrefaultForwardedSamples(const std::string& data_stream_identifier) const;

  // After a PUB_REG notice: the local segment checked against the sizes that the remote broker
  // gives for its stream now, and made anew when they differ. False (logged) when the remote
  // broker could not be asked or the segment could not be made.
  bool SetUpReturnedPublisherSegment(const std::string& data_stream_identifier, const std::string& remote_broker_uri);

  // A registration refused with its answer (for instance the remote broker's).
  class RegistrationRefused : public std::runtime_error {
   public:
    RegistrationRefused(int32_t refusal, const std::string& what) : std::runtime_error(what), answer(refusal) {}
    const int32_t answer;
  };
  // The answer of a registration that failed with `error`: the refusal's own, NO_FREE_PORT_ERROR
  // when a topic found no port, else -1.
  static int32_t RegistrationAnswer(const std::exception& error);

  // Heartbeat record of a registration: now, also for an identifier already recorded.
  void RecordHeartbeat(const std::string& identifier);
  // Runs a notification; a failed publication is logged, the operation goes on.
  void SendNotice(const std::string& where, const std::function<void()>& notice);
  void LogLine(int severity, const std::string& text) const;
  // Topics of a broker serving on a loopback address are bound to that address only.
  void SetTopicBindHost() const;

  // Defaults from the table of configuration keys.
  const int32_t SHM_TIMEOUT_DEFAULT = configuration::SHM_TIMEOUT.default_value;
  const int32_t WAITING_TIME_DEFAULT = configuration::WAITING_TIME.default_value;
  const int32_t REPLY_TIME_DEFAULT = configuration::BROKER_REPLY_TIME.default_value;
  const int32_t HEARTBEAT_INTERVAL_DEFAULT = configuration::HEARTBEAT_INTERVAL.default_value;
  const int32_t HEARTBEAT_TIMEOUT_DEFAULT = configuration::HEARTBEAT_TIMEOUT.default_value;

  int32_t shm_timeout = SHM_TIMEOUT_DEFAULT;
  int32_t waiting_time = WAITING_TIME_DEFAULT;
  int32_t reply_time = REPLY_TIME_DEFAULT;
  int32_t heartbeat_interval = HEARTBEAT_INTERVAL_DEFAULT;
  int32_t heartbeat_timeout = HEARTBEAT_TIMEOUT_DEFAULT;

  VyxMemoryManager* memory_manager = nullptr;
  VyxLogger* logger = nullptr;
  std::string broker_uri;
  std::string config_file;
  std::shared_ptr<const VyxHeartbeatClock> clock;

  // One record per stream.
  VyxStreamRecords streams;
  // Time of the last heartbeat per client (publisher: stream identifier, subscriber: uuid).
  std::map<std::string, VyxHeartbeatClock::TimePoint> heartbeats;
  std::mutex heartbeat_mutex;
  // Remote subscribers' uuids and their brokers.
  std::map<std::string, std::string> connected_brokers_map;
  std::mutex connected_brokers_mutex;
  // Clients of the remote brokers this host's subscribers receive streams from.
  std::map<std::string, std::shared_ptr<VyxClient>> vyx_clients;
  std::mutex vyx_clients_mutex;

  std::atomic<bool> stop_threads{false};
  std::atomic<int32_t> thread_counter{0};
  // Segment-freeing threads wait on release_wakeup; the last one to end notifies it too.
  std::mutex release_mutex;
  std::condition_variable release_wakeup;
  // Checks the heartbeats every heartbeat_interval seconds.
  std::unique_ptr<PeriodicThread> heartbeat;

  const int32_t NUM_RETRIES = 30;
  // Clients of remote brokers kept at most at a time.
  size_t max_remote_broker_clients = 16;
  // Middleware properties of the topics on which streams are forwarded between brokers.
  tavo::quib::QuibProperties forwarding_properties;
};

}  // namespace vyx

#endif
