/*
 * Turns the payloads a socket endpoint receives into typed objects, handed to listeners or kept as
 * the latest value per key. In both classes the endpoint's sink holds a weak pointer to a shared
 * block, which parses the payload. RuxSubscriber copies its subscription list under the mutex,
 * then calls the listeners without it, through a gate per subscription. RuxMrvSubscriber replaces
 * the table entry under the mutex that readers also take. The endpoint is created last and
 * destroyed first, since its sink runs on another thread.
 */
#ifndef QUIB_RUX_RUX_SUBSCRIBER_H
#define QUIB_RUX_RUX_SUBSCRIBER_H

#include <quib/ps/Subscriber.h>
#include <quib/rux/InstanceTable.h>
#include <quib/rux/RuxDataEntity.h>
#include <quib/rux/RuxQuib.h>
#include <quib/rux/RuxSubscriberEndpoint.h>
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

// Subscriber of value type T with binding class Impl (derived from T and RuxDataEntity<T>,
// with keyHash()). Each received sample is parsed into a new Impl and offered to every
// subscription: its instance table gives CREATED / UPDATED / REMOVED, then the filter
// decides. Listeners run on the middleware's completion pool, fed by the endpoint's bounded
// queue (see RuxSubscriberEndpoint). A listener's exception is logged at a bounded rate.
template <class T, class Impl>
class RuxSubscriber : public Subscriber<T> {
 public:
  RuxSubscriber(const network::uri& uri, const qos::QoSList& /*qos*/, const QuibProperties& properties,
                const std::shared_ptr<RuxQuib>& quib)
      : shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    shared_->topic = uri.path();
    std::weak_ptr<Shared> weak = shared_;
    // Created after owner and topic are set, because a sample can reach the sink before this
    // constructor returns.
    endpoint_.reset(new RuxSubscriberEndpoint(
        quib, uri, static_cast<std::uint32_t>(Impl::typeHash()), properties,
        [weak](const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload) {
          if (auto shared = weak.lock()) shared->deliver(header, payload);
        }));
  }
  // Ends deliveries before the base class and shared_ go away: the endpoint waits for a sink call
  // in progress on another thread, so owner stays valid for the listener.
  ~RuxSubscriber() override { endpoint_.reset(); }

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<Impl>(); }
  std::uint64_t getDroppedCount() const override { return endpoint_->getDroppedCount(); }

  // The subscription starts with an empty instance table, so its first sample of a key is CREATED
  // even when older subscriptions know that key. Destroying the returned handle cancels it.
  std::unique_ptr<Subscription> subscribeAsync(const DataEventFilter<T>& filter,
                                               typename Subscriber<T>::Listener listener) override {
    auto state = std::make_shared<State>();
    state->filter = filter;
    state->listener = std::move(listener);
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->subscriptions.push_back(state);
    }
    return std::unique_ptr<Subscription>(new Handle(shared_, state));
  }

 private:
  struct State {
    DataEventFilter<T> filter;
    typename Subscriber<T>::Listener listener;
    util::CallbackGate gate;
    InstanceTable<T> instances;  // the endpoint's delivery strand only
  };

  struct Shared {
    std::mutex mutex;
    std::vector<std::shared_ptr<State>> subscriptions;
    Subscriber<T>* owner = nullptr;
    std::string topic;
    util::RateLimitedLog listenerLog;

    void deliver(const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload) {
      auto sample = std::make_shared<Impl>();
      if (!sample->fromByteArray(payload.data(), payload.size())) return;
      sample->setTraceContext(header.trace());
      const std::size_t hash = sample->keyHash();
      std::vector<std::shared_ptr<State>> targets;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Working on a copy lets a listener subscribe or cancel without deadlocking on the mutex;
        // a subscription added meanwhile starts with a later sample.
        targets = subscriptions;
      }
      std::shared_ptr<T> data = sample;
      for (auto& state : targets) {
        // A subscription cancelled after the copy was taken is skipped here, as its gate is
        // closed.
        state->gate.run([&] { offer(*state, hash, data, header); });
      }
    }

    // Example for one key: sample, sample, dispose, dispose, sample gives CREATED, UPDATED,
    // REMOVED, nothing, CREATED.
    void offer(State& state, std::size_t hash, const std::shared_ptr<T>& data,
               const ::tavo::quib::rux::rr::RuxHeader& header) {
      const auto& instance = state.filter.getInstance();
      // Checked before the table is touched, so a subscription to one instance records no others.
      if (instance && !instance->keyEquals(*data)) return;
      InstanceEvent event;
      InstanceState instanceState;
      if (header.dispose()) {
        if (!state.instances.erase(hash, *data)) return;
        event = REMOVED;
        instanceState = NOT_ALIVE;
      } else if (state.instances.find(hash, *data)) {
        event = UPDATED;
        instanceState = ALIVE;
      } else {
        state.instances.insert(hash, std::shared_ptr<T>(data->cloneKey()));
        event = CREATED;
        instanceState = ALIVE;
      }
      // Comes after the table update: if CREATED is filtered out, the next sample of that key
      // still counts as UPDATED.
      if (!state.filter.passes(instanceState, event)) return;
      DataEvent<T> dataEvent(data, !header.dispose(), instanceState, event, header.timestamp(), header.sampleseq());
      // Caught per listener, so the remaining subscriptions still get this sample.
      try {
        state.listener(*owner, dataEvent);
      } catch (...) {
        listenerLog.writeCurrentException("listener of " + topic);
      }
    }

    void remove(const std::shared_ptr<State>& state) {
      std::lock_guard<std::mutex> lock(mutex);
      subscriptions.erase(std::remove(subscriptions.begin(), subscriptions.end(), state), subscriptions.end());
    }
  };

  class Handle : public Subscription {
   public:
    // The weak pointer lets a handle outlive its subscriber; cancel() then has no list to leave.
    Handle(std::weak_ptr<Shared> shared, std::shared_ptr<State> state)
        : shared_(std::move(shared)), state_(std::move(state)) {}
    ~Handle() override { cancel(); }
    // Closes the gate before remove() takes the mutex: a running listener may need that mutex
    // itself, and waiting for it with the lock held would deadlock.
    void cancel() override {
      // The listener goes here (unless cancelled from within itself), not with a delivery
      // that still holds the state.
      if (!state_->gate.close()) state_->listener = nullptr;
      if (auto shared = shared_.lock()) shared->remove(state_);
    }

   private:
    std::weak_ptr<Shared> shared_;
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<RuxSubscriberEndpoint> endpoint_;
};

// Most-recent-value subscriber of T with binding class Impl.
template <class T, class Impl>
class RuxMrvSubscriber : public MrvSubscriber<T> {
 public:
  RuxMrvSubscriber(const network::uri& uri, const qos::QoSList& /*qos*/, const QuibProperties& properties,
                   const std::shared_ptr<RuxQuib>& quib)
      : shared_(std::make_shared<Shared>()) {
    std::weak_ptr<Shared> weak = shared_;
    endpoint_.reset(new RuxSubscriberEndpoint(
        quib, uri, static_cast<std::uint32_t>(Impl::typeHash()), properties,
        [weak](const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload) {
          if (auto shared = weak.lock()) shared->store(header, payload);
        },
        false));
  }
  ~RuxMrvSubscriber() override { endpoint_.reset(); }

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<Impl>(); }

  // Returns the stored object itself, not a copy, or null when the key has no sample or was
  // disposed last. The hash comes from Impl, so a key of another class is first copied into one,
  // before the lock is taken.
  std::shared_ptr<T> getMostRecentValue(const T& key) override {
    std::unique_ptr<Impl> copy;
    const Impl* impl = dynamic_cast<const Impl*>(&key);
    if (!impl) {
      copy.reset(new Impl());
      copy->copy(key);
      impl = copy.get();
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto entry = shared_->values.find(impl->keyHash(), key);
    return entry ? *entry : nullptr;
  }

 private:
  struct Shared {
    std::mutex mutex;
    InstanceTable<T> values;

    void store(const ::tavo::quib::rux::rr::RuxHeader& header, const zmq::message_t& payload) {
      auto sample = std::make_shared<Impl>();
      if (!sample->fromByteArray(payload.data(), payload.size())) return;
      const std::size_t hash = sample->keyHash();
      std::lock_guard<std::mutex> lock(mutex);
      // Erasing first makes the insert a replacement, and is all a disposal needs. Pointers
      // already handed out keep the older value.
      values.erase(hash, *sample);
      if (!header.dispose()) values.insert(hash, sample);
    }
  };

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<RuxSubscriberEndpoint> endpoint_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
