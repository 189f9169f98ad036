// Subscriber side of the service: local and remote subscribers, broker-to-broker subscription.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "vyx/CaughtException.h"
#include "vyx/VyxBrokerClient.h"
#include "vyx/VyxClient.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxProducerConsumerBase.h"
#include "vyx/VyxSegment.h"

namespace vyx {

namespace {
const int32_t MS_PER_SECOND = 1000;
// Pause between two counts in AwaitSubscriptions, so a subscription is noticed about a millisecond
// after it has been counted.
const auto SUBSCRIPTION_POLL = std::chrono::milliseconds(1);
// A subscriber's registration that follows its subscription to the notifications waits this
// long at most for the subscription to arrive (well within every client's reply time).
const auto NOTIFICATION_SUBSCRIPTION_WAIT = std::chrono::milliseconds(1000);
}  // namespace

// Turns an exception into the number that goes back to the subscriber. The pointer form of
// dynamic_cast gives null on a mismatch instead of throwing, so the types can be tried in turn;
// whatever matches neither becomes -1.
int32_t VyxConnectionManager::RegistrationAnswer(const std::exception& error) {
  if (const auto* refused = dynamic_cast<const RegistrationRefused*>(&error)) return refused->answer;
  if (dynamic_cast<const NoFreePortError*>(&error) != nullptr) return NO_FREE_PORT_ERROR;
  return -1;
}

int32_t VyxConnectionManager::RegisterSubscriber(const std::string& subscriber_uuid,
                                                 const std::string& data_stream_identifier,
                                                 const std::string& remote_broker_uri, int32_t latency,
                                                 int32_t deadline) {
  if (!CheckStreamIdentifier(data_stream_identifier, "Subscriber")) return -1;
  // A local subscriber registers a second time once it has subscribed to the stream's
  // notifications: that registration ends its join, and every notice from its answer on reaches
  // the subscriber. Any other registration registers (a known uuid too: its connection came
  // back, for instance) and starts a join.
  if (const auto consumer = streams.Consumer(data_stream_identifier)) {
    // A join found here ends the call with 1 before either registration below is reached, so the
    // second call of a joining subscriber does not add its uuid again.
    if (const auto join = consumer->TakeJoin(subscriber_uuid)) {
      // The value is the number of notification subscriptions at the first registration. Without
      // one there is nothing to compare with, and the answer goes out without waiting.
      if (join->subscriptions) {
        AwaitJoiningSubscription(data_stream_identifier, subscriber_uuid, *consumer, *join->subscriptions);
      }
      return 1;
    }
  }
  // An empty remote_broker_uri means that the publisher is registered at this broker; otherwise
  // the stream is fetched from the broker named there.
  const int32_t answer = remote_broker_uri.empty()
                             ? RegisterLocalSubscriber(subscriber_uuid, data_stream_identifier, latency, deadline)
                             : RegisterLocalSubscriberRemote(subscriber_uuid, data_stream_identifier, remote_broker_uri,
                                                             latency, deadline);
  if (answer >= 0) {
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Local Subscriber with uuid " + subscriber_uuid +
                                     " registered for data stream " + data_stream_identifier);
  }
  return answer;
}

// Needs a registered local publisher and its segment. The first subscriber makes the stream's
// consumer, and later ones only add their uuid to it.
int32_t VyxConnectionManager::RegisterLocalSubscriber(std::string subscriber_uuid, std::string data_stream_identifier,
                                                      int32_t latency, int32_t deadline) {
  if (!CheckPublisherExists(data_stream_identifier)) {
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: No local Publisher for this data stream exists");
    return -1;
  }
  const auto record = streams.Get(data_stream_identifier);
  std::shared_ptr<VyxDataConsumer> made;  // a refused new consumer goes after the lock
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (consumer) {
    // The consumer keeps the latency and deadline of the subscriber it was made for; the values
    // passed by later subscribers are not used.
    consumer->AddUuid(subscriber_uuid, LOCAL);
    RecordHeartbeat(subscriber_uuid);
    return 1;
  }
  try {
    made = std::make_shared<VyxDataConsumer>(data_stream_identifier, latency, deadline, logger);
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: RegisterLocalSubscriber()");
    return RegistrationAnswer(e);
  }
  made->AddUuid(subscriber_uuid, LOCAL);
  // The new consumer goes into the record only when the segment exists. Otherwise it stays in the
  // local variable and the stream is left without a consumer, so the next attempt starts afresh.
  if (memory_manager->CheckIfShmExists(data_stream_identifier)) {
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Shared memory already exists");
    streams.Visit(*record, [&](VyxStreamRecord& held) { held.consumer = std::move(made); });
    RecordHeartbeat(subscriber_uuid);
    return 1;
  }
  LogLine(VyxLogger::VYX_ERROR, "VyxConnectionManager: Shared memory does not exist!");
  return -1;
}

// CheckPublisherUsingStream finds or makes the client and records the uuid with it, then
// SubscribeRemoteStream does the rest. Both report their progress through client, segment_created
// and made, so that after an exception the code at the end knows what has to be undone.
int32_t VyxConnectionManager::RegisterLocalSubscriberRemote(std::string subscriber_uuid,
                                                            std::string data_stream_identifier,
                                                            std::string remote_broker_uri, int32_t latency,
                                                            int32_t deadline) {
  // The stream's lifecycle lock makes the first subscribers of a remote stream one after the
  // other: one consumer, one local segment.
  const auto record = streams.Get(data_stream_identifier);
  std::shared_ptr<VyxDataConsumer> made;  // a consumer left out goes after the lock
  std::unique_lock<std::mutex> life_lock(record->lifecycle());
  std::shared_ptr<VyxClient> client;
  bool segment_created = false;
  int32_t answer = -1;
  try {
    const int32_t checked =
        CheckPublisherUsingStream(data_stream_identifier, remote_broker_uri, subscriber_uuid, client);
    // A plain refusal needs no undoing: the uuid is recorded with the client only on the way to
    // the answer 1.
    if (checked != 1) return checked;
    SubscribeRemoteStream(client, subscriber_uuid, data_stream_identifier, remote_broker_uri, latency, deadline,
                          segment_created, made);
    return 1;
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: RegisterLocalSubscriberRemote()");
    answer = RegistrationAnswer(e);
  }
  // Failed: the uuid is taken back, a local copy made for it goes again, and a client that no
  // subscriber needs (an unreachable broker, for instance) goes too.
  std::shared_ptr<VyxClient> unused =
      client ? TakeBackRemoteUuid(remote_broker_uri, subscriber_uuid) : TakeUnusedClient(remote_broker_uri);
  // The consumer has to let go of its accessor before the segment behind it is deleted.
  if (made) made->set_memory_accessor(nullptr);
  // A segment that was there before this call is left alone, and so is one that a stored consumer
  // uses.
  if (segment_created && !streams.Consumer(data_stream_identifier)) {
    DeleteSegment(data_stream_identifier);
  }
  // The variable unused is declared after life_lock and would be destroyed before it, with the
  // lock still held. Unlocking by hand lets the client go after the lock.
  life_lock.unlock();
  return answer;
}

// Runs under the lifecycle lock of the caller and reports failure by throwing. The first
// subscriber sets up the segment and the consumer; later ones of the same stream share them and
// are only registered at the remote broker.
void VyxConnectionManager::SubscribeRemoteStream(const std::shared_ptr<VyxClient>& client,
                                                 const std::string& subscriber_uuid,
                                                 const std::string& data_stream_identifier,
                                                 const std::string& remote_broker_uri, int32_t latency,
                                                 int32_t deadline, bool& segment_created,
                                                 std::shared_ptr<VyxDataConsumer>& made) {
  const auto register_there = [&] {
    const int32_t registered =
        client->RegisterRemoteSubscriber(subscriber_uuid, data_stream_identifier, latency, deadline);
    // The remote broker's own number travels in the exception, and RegistrationAnswer hands it on
    // to the local subscriber unchanged.
    if (registered != 1) {
      throw RegistrationRefused(registered, "VyxConnectionManager: Remote Broker refused the Subscriber (" +
                                                std::to_string(registered) + ")");
    }
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Registered local Subscriber at remote Broker");
  };
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (consumer) {
    // The remote registration comes first: when it throws, the shared consumer has not yet been
    // given the uuid.
    register_there();
    consumer->AddUuid(subscriber_uuid, LOCAL);
    RecordHeartbeat(subscriber_uuid);
    return;
  }
  const std::string subscription_uri =
      CreateSubscriptionUri(client->GetPublishingUri(data_stream_identifier), remote_broker_uri);
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: Subscription uri: " + subscription_uri);
  const int32_t max_data_sample_size = client->get_max_data_sample_size(data_stream_identifier);
  const int32_t number_of_samples = client->get_number_of_samples(data_stream_identifier);
  // False means that a segment of the right sizes is there already. It is used as it is, its
  // checksum setting is not touched, and segment_created stays false so that a later failure does
  // not delete it.
  if (CheckSharedMemoryRecreation(data_stream_identifier, max_data_sample_size, number_of_samples)) {
    const int32_t created = CreateSegment(data_stream_identifier, max_data_sample_size, number_of_samples);
    if (created != 1) {
      throw RegistrationRefused(created,
                                "VyxConnectionManager: Error creating shared memory (" + std::to_string(created) + ")");
    }
    // Set before the next call to the remote broker, which may throw; the caller then knows that
    // this segment has to go again.
    segment_created = true;
    memory_manager->get_memory_accessor(data_stream_identifier)
        ->set_compute_checksum(client->get_compute_checksum(data_stream_identifier));
  }
  PrefaultForwardedSamples(data_stream_identifier);
  // Subscribed before the registration there: the remote broker answers once its data topic has
  // taken the subscription in, and what it publishes from then on (samples, publisher notices)
  // arrives here. A notice that arrives first waits for the stream's lifecycle lock.
  made = CreateDataConsumer(data_stream_identifier, remote_broker_uri, latency, deadline, subscription_uri,
                            number_of_samples);
  register_there();
  made->AddUuid(subscriber_uuid, LOCAL);
  // Stored only after the remote broker has accepted the subscriber. Until then streams.Consumer()
  // returns null for this stream, and that is how the caller recognises a failed first
  // subscription.
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) { record.consumer = std::move(made); });
  RecordHeartbeat(subscriber_uuid);
}

// Answers 1 with client set and the uuid recorded, STREAM_ID_ERROR when a real local producer
// holds the identifier, REMOTE_BROKERS_ERROR when no further client is allowed, and -1 when the
// remote broker knows no such publisher. Whenever the answer is not 1, client stays null.
int32_t VyxConnectionManager::CheckPublisherUsingStream(std::string data_stream_identifier,
                                                        std::string remote_broker_uri,
                                                        const std::string& subscriber_uuid,
                                                        std::shared_ptr<VyxClient>& client) {
  // A placeholder stands for the remote publisher of a stream received from there.
  const auto producer = streams.Producer(data_stream_identifier);
  if (producer && !producer->is_placeholder()) return STREAM_ID_ERROR;
  std::shared_ptr<VyxClient> unused;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(vyx_clients_mutex);
  auto it = vyx_clients.find(remote_broker_uri);
  if (it == vyx_clients.end()) {
    // The limit applies only to a broker that has no client yet. With a limit of 8 and 8 clients
    // in the map, a subscriber for a ninth broker is refused, while one for any of the 8 goes on.
    if (vyx_clients.size() >= max_remote_broker_clients) {
      LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Clients of " + std::to_string(vyx_clients.size()) +
                                       " remote Brokers in use. Subscriber refused");
      return REMOTE_BROKERS_ERROR;
    }
    auto made = std::make_shared<VyxClient>(remote_broker_uri, reply_time, heartbeat_interval, heartbeat_timeout,
                                            broker_uri, logger);
    // The client is in the map before it is first asked for the publisher. If that question
    // throws, the caller removes the client through TakeUnusedClient.
    it = vyx_clients.emplace(remote_broker_uri, std::move(made)).first;
  }
  if (it->second->CheckPublisherExists(data_stream_identifier)) {
    // Recorded before the lock is released: a client that holds a uuid is not deleted.
    it->second->AddUuid(subscriber_uuid, data_stream_identifier);
    client = it->second;
    return 1;
  }
  LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: No remote Publisher for this data stream exists");
  // A client that still holds uuids of other subscribers stays, even though this stream has no
  // publisher there.
  if (it->second->CheckIfEmpty()) {
    unused = it->second;
    vyx_clients.erase(it);
  }
  return -1;
}

// Returns the client when this uuid was its last, already out of the map, so that the caller can
// destroy it once its locks are released. A null return means that there was no client or that
// others still need it.
std::shared_ptr<VyxClient> VyxConnectionManager::TakeBackRemoteUuid(const std::string& remote_broker_uri,
                                                                    const std::string& subscriber_uuid) {
  std::lock_guard<std::mutex> lock(vyx_clients_mutex);
  auto it = vyx_clients.find(remote_broker_uri);
  if (it == vyx_clients.end()) return nullptr;
  it->second->UnregisterSubscriber(subscriber_uuid);
  if (!it->second->CheckIfEmpty()) return nullptr;
  auto unused = it->second;
  vyx_clients.erase(it);
  return unused;
}

// For a failure before any uuid was recorded: only a client without subscribers is taken out, and
// the caller destroys it.
std::shared_ptr<VyxClient> VyxConnectionManager::TakeUnusedClient(const std::string& remote_broker_uri) {
  std::lock_guard<std::mutex> lock(vyx_clients_mutex);
  auto it = vyx_clients.find(remote_broker_uri);
  if (it == vyx_clients.end() || !it->second->CheckIfEmpty()) return nullptr;
  auto unused = it->second;
  vyx_clients.erase(it);
  return unused;
}

std::string VyxConnectionManager::CreateSubscriptionUri(std::string publishing_uri,
                                                        std::string remote_broker_uri) const {
  // The remote broker's host, the data topic's port and stream, always publish/subscribe.
  const auto host_begin = remote_broker_uri.find('/');
  // Searched from the end, because the first colon belongs to the scheme; the last one stands
  // before the port as long as the path holds none.
  const auto host_end = remote_broker_uri.rfind(':');
  const std::string host = remote_broker_uri.substr(host_begin, host_end - host_begin);
  // A publishing URI without a colon, an empty one for instance, makes rfind return npos and
  // substr throw std::out_of_range. RegisterLocalSubscriberRemote catches it, and the subscription
  // ends with -1.
  return "rux.ps:" + host + publishing_uri.substr(publishing_uri.rfind(':'));
}

std::shared_ptr<VyxDataConsumer> VyxConnectionManager::CreateDataConsumer(const std::string& data_stream_identifier,
                                                                          const std::string& remote_broker_uri,
                                                                          int32_t latency, int32_t deadline,
                                                                          const std::string& subscription_uri,
                                                                          int32_t number_of_samples) {
  auto consumer = std::make_shared<VyxDataConsumer>(data_stream_identifier, subscription_uri, latency, deadline, logger,
                                                    forwarding_properties);
  consumer->set_remote_broker_uri(remote_broker_uri);
  consumer->set_number_of_samples(number_of_samples);
  consumer->set_memory_accessor(memory_manager->get_memory_accessor(data_stream_identifier));
  // The handler keeps a plain this pointer, so the manager has to outlive the consumer's
  // subscription.
  consumer->notification_signal.connect(
      [this](NotificationType type, const std::string& stream) { ProcessNotificationEvent(type, stream); });
  LogLine(VyxLogger::VYX_INFO, "Starting subscription...");
  // Last step, since samples and notices can arrive from here on and need the accessor and the
  // handler set above.
  consumer->StartSubscription();
  return consumer;
}

// True tells the caller to create the segment, because there is none or because one of other sizes
// has just been deleted here; false keeps the present one. A segment of 10 samples of 1000 bytes
// fits a publisher with the same two numbers, but is deleted for one with 20 samples of 1000
// bytes.
bool VyxConnectionManager::CheckSharedMemoryRecreation(const std::string& data_stream_identifier,
                                                       int32_t max_data_sample_size, int32_t number_of_samples) {
  if (!memory_manager->CheckIfShmExists(data_stream_identifier)) return true;
  LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Shared memory already exists");
  if (memory_manager->get_max_data_sample_size(data_stream_identifier) == max_data_sample_size &&
      memory_manager->get_number_of_samples(data_stream_identifier) == number_of_samples) {
    return false;
  }
  LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Shared memory differs in sample size / number");
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (consumer) {
    // The local subscribers hear of the deletion first, then the consumer gives up its accessor,
    // and only then does the segment go. The caller sets the accessor again when the new segment
    // exists.
    SendNotice("CheckSharedMemoryRecreation", [&] { consumer->Notify(VyxDataConsumer::SHM_DEL); });
    consumer->set_memory_accessor(nullptr);
  }
  DeleteSegment(data_stream_identifier);
  return true;
}

// Called by another broker for one of its own subscribers. The subscriber is recorded even when
// the stream has no segment or no producer yet; the steps that need one of them are skipped.
int32_t VyxConnectionManager::RegisterRemoteSubscriber(const std::string& remote_broker,
                                                       const std::string& subscriber_uuid,
                                                       const std::string& data_stream_identifier, int32_t latency,
                                                       int32_t deadline) {
  if (!CheckStreamIdentifier(data_stream_identifier, "Remote Subscriber")) return -1;
  const auto record = streams.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  const bool segment_exists = memory_manager->CheckIfShmExists(data_stream_identifier);
  if (segment_exists) {
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Shared memory already exists");
  }
  std::shared_ptr<VyxDataConsumer> consumer = streams.Consumer(data_stream_identifier);
  if (!consumer) {
    try {
      consumer = std::make_shared<VyxDataConsumer>(data_stream_identifier, latency, deadline, logger);
    } catch (const std::exception& e) {
      LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: RegisterRemoteSubscriber()");
      return RegistrationAnswer(e);
    }
    // Stored as a copy of the pointer, not moved, because the rest of the method goes on using the
    // consumer.
    streams.Visit(*record, [&](VyxStreamRecord& held) { held.consumer = consumer; });
  }
  // The data topic outlives a publisher that left, so that subscribing brokers stay subscribed
  // to it when the publisher comes back.
  const auto producer = streams.Producer(data_stream_identifier);
  if (producer) consumer->set_publishing_uri(producer->get_publishing_uri());
  // The REMOTE mark is what SubscribingBrokers and the count of remote subscribers go by.
  consumer->AddUuid(subscriber_uuid, REMOTE);
  if (segment_exists) {
    const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
    if (accessor) accessor->Reset();
    PrefaultForwardedSamples(data_stream_identifier);
  }
  RecordHeartbeat(subscriber_uuid);
  {
    // The braces end this lock before SubscribingBrokers takes the same mutex further down; a
    // std::mutex must not be locked twice by one thread.
    std::lock_guard<std::mutex> brokers_lock(connected_brokers_mutex);
    // A uuid that is already in the map keeps its entry, as emplace does not overwrite.
    connected_brokers_map.emplace(subscriber_uuid, remote_broker);
  }
  // Under the lifecycle lock: the publisher's notices wait until they reach a new broker, or one
  // that subscribed again after a restart.
  if (producer) AwaitDataTopicSubscriptions(data_stream_identifier, *producer, SubscribingBrokers(*consumer).size());
  LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Remote Subscriber with uuid " + subscriber_uuid +
                                   " registered for data stream " + data_stream_identifier);
  return 1;
}

// Three remote subscribers, two of them behind the same broker, give a set of two names. Local
// subscribers and uuids without an entry in the map are left out.
std::set<std::string> VyxConnectionManager::SubscribingBrokers(const VyxDataConsumer& consumer) {
  // Fetched before the mutex is taken, so the consumer is not called while connected_brokers_mutex
  // is held.
  const auto subscribers = consumer.get_subscribers();
  std::set<std::string> brokers;
  std::lock_guard<std::mutex> lock(connected_brokers_mutex);
  for (const auto& subscriber : subscribers) {
    const auto it = connected_brokers_map.find(subscriber.first);
    if (subscriber.second == REMOTE && it != connected_brokers_map.end()) brokers.insert(it->second);
  }
  return brokers;
}

// Running out of time only leads to a warning; the registration is still answered with 1.
void VyxConnectionManager::AwaitDataTopicSubscriptions(const std::string& data_stream_identifier,
                                                       const VyxDataProducer& producer, std::size_t brokers) {
  // The limit is half the reply time, which is kept in seconds: a reply_time of 10 gives 10 * 1000
  // / 2 = 5000 ms, and the other half is left for the answer.
  const auto short_of = AwaitSubscriptions([&] { return producer.get_subscription_count(); }, brokers,
                                           std::chrono::milliseconds(reply_time * MS_PER_SECOND / 2));
  if (!short_of) return;
  LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data topic of " + data_stream_identifier + " has " +
                                   std::to_string(*short_of) + " of " + std::to_string(brokers) +
                                   " subscriptions of remote Brokers");
}

// Waits for one subscription more than at the first registration: with 2 counted then, it goes on
// until there are 3. The count does not say whose subscription arrived. A timeout is logged, and
// the subscriber still gets its answer.
void VyxConnectionManager::AwaitJoiningSubscription(const std::string& data_stream_identifier,
                                                    const std::string& subscriber_uuid, const VyxDataConsumer& consumer,
                                                    std::size_t at_registration) {
  const auto short_of = AwaitSubscriptions([&] { return consumer.get_notification_subscription_count(); },
                                           at_registration + 1, NOTIFICATION_SUBSCRIPTION_WAIT);
  if (!short_of) return;
  LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Notification topic of " + data_stream_identifier +
                                   " has taken in no subscription of the Subscriber with uuid " + subscriber_uuid +
                                   " within " + std::to_string(NOTIFICATION_SUBSCRIPTION_WAIT.count()) + " ms (" +
                                   std::to_string(*short_of) + " subscriptions, " + std::to_string(at_registration) +
                                   " at its registration)");
}

// Returns the number reached when the time ran out, and nothing when enough subscriptions were
// counted or when count() had no number to give. Callers therefore log only in the first case.
std::optional<std::size_t> VyxConnectionManager::AwaitSubscriptions(
    const std::function<std::optional<std::size_t>()>& count, std::size_t wanted, std::chrono::milliseconds limit) {
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<std::size_t> subscriptions;
  // The count is taken before the time is checked, so it is read at least once even with a limit
  // of zero, and a wanted number of 0 ends the wait at once.
  while ((subscriptions = count()) && *subscriptions < wanted) {
    if (std::chrono::steady_clock::now() >= deadline) return subscriptions;
    std::this_thread::sleep_for(SUBSCRIPTION_POLL);
  }
  return std::nullopt;
}

// Under the lifecycle lock the uuid is removed and whatever nobody needs any more is moved into
// the local variables; the destruction follows after the lock. The answer is 1 also when the
// stream has no consumer, so unregistering twice is no error.
int32_t VyxConnectionManager::UnregisterSubscriber(const std::string& data_stream_identifier,
                                                   const std::string& subscriber_uuid) {
  const auto record = streams.Get(data_stream_identifier);
  // Stopped and destroyed with no lock held: a notice being delivered calls into the service.
  std::shared_ptr<VyxDataConsumer> removed;
  std::shared_ptr<VyxClient> unused_client;
  PublisherSide placeholder;
  {
    std::lock_guard<std::mutex> life_lock(record->lifecycle());
    const auto consumer = streams.Consumer(data_stream_identifier);
    if (!consumer) return 1;
    const std::string remote = consumer->get_remote_broker_uri();
    // A remote URI is set only by CreateDataConsumer, so this branch concerns streams received
    // from another broker.
    if (!remote.empty()) {
      unused_client = TakeBackRemoteUuid(remote, subscriber_uuid);
      streams.Visit(*record, [&](VyxStreamRecord& held) {
        if (held.producer && held.producer->is_placeholder()) {
          placeholder = TakePublisherSide(held);
        }
      });
      LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Unregistered from remote Broker");
    }
    consumer->RemoveUuid(subscriber_uuid);
    if (consumer->get_number_of_subscribers() == 0) {
      if (!remote.empty()) {
        // The local copy of a remote stream goes at once.
        consumer->set_memory_accessor(nullptr);
        if (memory_manager->CheckIfShmExists(data_stream_identifier)) {
          DeleteSegment(data_stream_identifier);
        }
      }
      streams.Visit(*record, [&](VyxStreamRecord& held) { removed = std::move(held.consumer); });
    } else if (consumer->get_number_of_remote_subscribers() == 0) {
      // Local subscribers are left, but no remote ones. RegisterRemoteSubscriber sets the URI
      // again when the next remote subscriber comes.
      consumer->set_publishing_uri("");
    }
  }
  if (removed) {
    WakeSegmentReleases();  // a segment kept for its readers goes now
    // Stopped before it is destroyed, so that no delivery is still using the consumer's handler.
    removed->StopSubscription();
    removed.reset();
    LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: Consumer object deleted");
  }
  unused_client.reset();
  {
    std::lock_guard<std::mutex> lock(connected_brokers_mutex);
    connected_brokers_map.erase(subscriber_uuid);
  }
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    heartbeats.erase(subscriber_uuid);
  }
  LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Subscriber with uuid " + subscriber_uuid + " unregistered");
  return 1;
}

// Goes through copies of the stream names and uuids, because each call changes the records behind
// them. A subscriber that registers after its stream was copied is not covered.
int32_t VyxConnectionManager::UnregisterSubscribers() {
  for (const auto& stream : SubscribedStreams()) {
    for (const auto& uuid : SubscriberUuids(stream)) UnregisterSubscriber(stream, uuid);
  }
  return 1;
}

// Ends at the first stream that holds the identifier; one that no stream holds changes nothing.
void VyxConnectionManager::SearchAndUnregSubscriber(std::string identifier) {
  for (const auto& stream : SubscribedStreams()) {
    const auto uuids = SubscriberUuids(stream);
    if (std::find(uuids.begin(), uuids.end(), identifier) != uuids.end()) {
      UnregisterSubscriber(stream, identifier);
      return;
    }
  }
}

// Only names are collected during the visit, so callers can work on each stream afterwards,
// outside the visit, with methods that visit the records themselves.
std::vector<std::string> VyxConnectionManager::SubscribedStreams() {
  std::vector<std::string> subscribed;
  streams.VisitAll([&](const std::string& stream, VyxStreamRecord& record) {
    if (record.consumer) subscribed.push_back(stream);
  });
  return subscribed;
}

// Contains local and remote subscribers alike, and is empty when the stream has no consumer.
std::vector<std::string> VyxConnectionManager::SubscriberUuids(const std::string& data_stream_identifier) {
  std::vector<std::string> uuids;
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (!consumer) return uuids;
  for (const auto& subscriber : consumer->get_subscribers()) uuids.push_back(subscriber.first);
  return uuids;
}

// Goes by publisher_registered and not by the producer pointer, which may hold a placeholder or be
// kept for its data topic after the publisher has left.
bool VyxConnectionManager::CheckPublisherExists(const std::string& data_stream_identifier) {
  bool registered = false;
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) { registered = record.publisher_registered; });
  return registered;
}

// Uses a client of its own for this one question, outside vyx_clients and its limit. An
// unreachable broker and a failed call also give false, so false does not prove that the publisher
// is missing.
bool VyxConnectionManager::CheckRemotePublisherExists(const std::string& remote_broker_uri,
                                                      const std::string& data_stream_identifier) {
  auto client = CreateBrokerClient(remote_broker_uri, reply_time);
  if (!WaitForConnection(*client, WAIT_FOR_CONNECT)) {
    LogLine(VyxLogger::VYX_ERROR, "VyxConnectionManager: Remote Broker connection failed");
    return false;
  }
  try {
    return client->CheckPublisherExists(data_stream_identifier);
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: CheckRemotePublisherExists()");
    return false;
  }
}

// The map has one entry for each remote subscriber; the set reduces them to one per broker, in
// sorted order.
std::vector<std::string> VyxConnectionManager::GetConnectedBrokers() {
  std::set<std::string> brokers;
  {
    std::lock_guard<std::mutex> lock(connected_brokers_mutex);
    for (const auto& entry : connected_brokers_map) brokers.insert(entry.second);
  }
  return std::vector<std::string>(brokers.begin(), brokers.end());
}

}  // namespace vyx
