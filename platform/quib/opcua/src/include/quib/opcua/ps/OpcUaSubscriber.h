/*
 * Delivers the values read from a topic's nodes in two ways: as events to listeners, or as the
 * newest sample per key for polling. In both, the reading callback rebuilds a typed sample from
 * the data values and reports whether that worked. The event path copies the subscription list
 * under the mutex and then offers the sample to each subscription, which keeps its own record of
 * the keys it has seen. The delegators are what the framework holds; destroying one closes its
 * reader, even if something else still shares it.
 */
#ifndef QUIB_OPCUA_PS_OPCUA_SUBSCRIBER_H
#define QUIB_OPCUA_PS_OPCUA_SUBSCRIBER_H

#include <quib/opcua/ps/OpcUaDataEntity.h>
#include <quib/opcua/ps/OpcUaTopicReader.h>
#include <quib/ps/Subscriber.h>
#include <quib/rux/InstanceTable.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/RateLimitedLog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavo {
namespace quib {
namespace ps {

// Rebuilds a sample of form ST from read values; null when they do not fit (logged).
template <class ST>
std::shared_ptr<ST> rebuildSample(const std::vector<opcua::ua::DataValue>& values, const std::string& topic,
                                  util::RateLimitedLog& log) {
  // A fresh object per sample lets listeners and the value table keep it without seeing later
  // changes. It also means that a rebuild failing halfway leaves nothing behind, as the partly
  // filled sample is discarded.
  auto sample = std::make_shared<ST>();
  try {
    sample->setOpcUaDataValues(values.data());
  } catch (const std::exception& e) {
    log.write(log::Severity::Warn, "sample of " + topic + " dropped: " + e.what());
    return nullptr;
  }
  return sample;
}

// The subscriber of value type T with OPC UA form ST (ST provides keyHash()). Each sample is a
// new ST offered to every subscription: CREATED for the first sample of a key, then UPDATED.
template <class T, class ST>
class OpcUaSubscriber : public OpcUaTopicReader, public std::enable_shared_from_this<OpcUaSubscriber<T, ST>> {
 public:
  OpcUaSubscriber(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                  const std::shared_ptr<OpcUaQuib>& quib)
      : OpcUaTopicReader(uri, qos, properties, quib, ST().getDataValueCount()) {}
  // Closes here because the reading callback uses m_mutex and m_subscriptions, which are already
  // destroyed when the base destructor runs.
  ~OpcUaSubscriber() override { close(); }

  // Initialises and starts reading; listeners get `owner` as their subscriber.
  void start(Subscriber<T>* owner) {
    // Set before reading starts, since offer dereferences it for each event.
    m_owner = owner;
    OpcUaTopicReader::initialize();
    startReading([this](const std::vector<opcua::ua::DataValue>& values, double timestamp) {
      auto sample = rebuildSample<ST>(values, topic(), sampleLog());
      if (sample) {
        deliver(sample, timestamp);
      }
      return sample != nullptr;
    });
  }

  std::unique_ptr<Subscription> subscribeAsync(const DataEventFilter<T>& filter,
                                               typename Subscriber<T>::Listener listener) {
    // The state is shared by the list, the handle and any delivery in progress. Once it is in the
    // list, the listener may run on another thread, even before this method returns. Earlier
    // samples are not replayed.
    auto state = std::make_shared<State>();
    state->filter = filter;
    state->listener = std::move(listener);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_subscriptions.push_back(state);
    }
    // The handle refers weakly to the subscriber, so it neither keeps reading alive nor dangles
    // when it outlives the subscriber.
    return std::make_unique<Handle>(this->weak_from_this(), state);
  }

 private:
  struct State {
    DataEventFilter<T> filter;
    typename Subscriber<T>::Listener listener;
    util::CallbackGate gate;
    InstanceTable<T> instances;  // the delivery thread only
  };

  class Handle : public Subscription {
   public:
    Handle(std::weak_ptr<OpcUaSubscriber> subscriber, std::shared_ptr<State> state)
        : m_subscriber(std::move(subscriber)), m_state(std::move(state)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
      // The gate is closed before the removal because a running delivery may hold this state in
      // its own copy of the list, where remove cannot reach it. A second cancel, such as the
      // destructor's, finds nothing left to remove.
      m_state->gate.close();
      if (auto subscriber = m_subscriber.lock()) {
        subscriber->remove(m_state);
      }
    }

   private:
    std::weak_ptr<OpcUaSubscriber> m_subscriber;
    std::shared_ptr<State> m_state;
  };

  void deliver(const std::shared_ptr<ST>& sample, double timestamp) {
    std::vector<std::shared_ptr<State>> targets;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Listeners run on this copy with m_mutex released, so one that subscribes or cancels does
      // not deadlock on it. A subscription added meanwhile starts with the next sample.
      targets = m_subscriptions;
    }
    // Computed once on the ST form and reused for each subscription; they all receive the same
    // sample object, not copies.
    const std::size_t hash = sample->keyHash();
    std::shared_ptr<T> data = sample;
    for (auto& state : targets) {
      state->gate.run([&] { offer(*state, hash, data, timestamp); });
    }
  }

  void offer(State& state, std::size_t hash, const std::shared_ptr<T>& data, double timestamp) {
    const auto& instance = state.filter.getInstance();
    // Tested before the table lookup, so keys outside the filter are not recorded.
    if (instance && !instance->keyEquals(*data)) {
      return;
    }
    InstanceEvent event = UPDATED;
    // The table stores a clone of the key rather than the sample, so the payload is not kept
    // alive. For keys A, A, B the events are CREATED, UPDATED, CREATED, counted separately for
    // each subscription.
    if (!state.instances.find(hash, *data)) {
      state.instances.insert(hash, std::shared_ptr<T>(data->cloneKey()));
      event = CREATED;
    }
    // Comes after the key is recorded: a filter that takes UPDATED but not CREATED misses the
    // first sample of a key and gets the second.
    if (!state.filter.passes(ALIVE, event)) {
      return;
    }
    try {
      state.listener(*m_owner, DataEvent<T>(data, true, ALIVE, event, timestamp));
    } catch (...) {
      // A throwing listener is logged and does not keep the sample from the remaining
      // subscriptions; the sample still counts as accepted.
      sampleLog().writeCurrentException("listener of " + topic());
    }
  }

  void remove(const std::shared_ptr<State>& state) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.erase(std::remove(m_subscriptions.begin(), m_subscriptions.end(), state), m_subscriptions.end());
  }

  // Not owned: it is the delegator passed to start, whose destructor closes this subscriber.
  Subscriber<T>* m_owner = nullptr;
  std::mutex m_mutex;
  std::vector<std::shared_ptr<State>> m_subscriptions;
};

// The framework's Subscriber of T over a shared OpcUaSubscriber; reading ends with it.
template <class T, class ST>
class OpcUaSubscriberDelegator : public Subscriber<T> {
 public:
  explicit OpcUaSubscriberDelegator(std::shared_ptr<OpcUaSubscriber<T, ST>> subscriber)
      : m_subscriber(std::move(subscriber)) {}
  ~OpcUaSubscriberDelegator() override { m_subscriber->close(); }

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<ST>(); }
  std::unique_ptr<Subscription> subscribeAsync(const DataEventFilter<T>& filter,
                                               typename Subscriber<T>::Listener listener) override {
    return m_subscriber->subscribeAsync(filter, std::move(listener));
  }

 private:
  std::shared_ptr<OpcUaSubscriber<T, ST>> m_subscriber;
};

// The most-recent-value subscriber of T with OPC UA form ST: keeps the newest sample per key.
template <class T, class ST>
class OpcUaMrvSubscriber : public OpcUaTopicReader {
 public:
  OpcUaMrvSubscriber(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                     const std::shared_ptr<OpcUaQuib>& quib)
      : OpcUaTopicReader(uri, qos, properties, quib, ST().getDataValueCount()) {}
  ~OpcUaMrvSubscriber() override { close(); }

  void initialize() override {
    OpcUaTopicReader::initialize();
    startReading([this](const std::vector<opcua::ua::DataValue>& values, double) {
      auto sample = rebuildSample<ST>(values, topic(), sampleLog());
      if (sample) {
        const std::size_t hash = sample->keyHash();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces the key's previous sample. Both steps share one lock, so getMostRecentValue
        // cannot find the key missing between them.
        m_values.erase(hash, *sample);
        m_values.insert(hash, sample);
      }
      return sample != nullptr;
    });
  }

  std::shared_ptr<T> getMostRecentValue(const T& key) {
    std::unique_ptr<ST> copy;
    // keyHash is called on the ST form, so a key of another implementation of T is first copied
    // into one. This happens before locking, so the copy does not hold up the reading callback.
    const ST* form = dynamic_cast<const ST*>(&key);
    if (!form) {
      copy = std::make_unique<ST>();
      copy->copy(key);
      form = copy.get();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto entry = m_values.find(form->keyHash(), key);
    // Null when no sample of this key has arrived. Otherwise the caller shares the stored object,
    // which stays valid after a newer sample replaces it in the table.
    return entry ? *entry : nullptr;
  }

 private:
  std::mutex m_mutex;
  InstanceTable<T> m_values;
};

template <class T, class ST>
class OpcUaMrvSubscriberDelegator : public MrvSubscriber<T> {
 public:
  explicit OpcUaMrvSubscriberDelegator(std::shared_ptr<OpcUaMrvSubscriber<T, ST>> subscriber)
      : m_subscriber(std::move(subscriber)) {}
  // Closes explicitly instead of relying on the release of m_subscriber, which would not end
  // reading while another owner remained.
  ~OpcUaMrvSubscriberDelegator() override { m_subscriber->close(); }

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<ST>(); }
  std::shared_ptr<T> getMostRecentValue(const T& key) override { return m_subscriber->getMostRecentValue(key); }

 private:
  std::shared_ptr<OpcUaMrvSubscriber<T, ST>> m_subscriber;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
