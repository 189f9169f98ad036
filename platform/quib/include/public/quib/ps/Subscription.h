#ifndef QUIB_PS_SUBSCRIPTION_H
#define QUIB_PS_SUBSCRIPTION_H

namespace tavo {
namespace quib {
namespace ps {

// An active asynchronous subscription; delivery ends when it is destroyed. The destructor
// (and cancel()) waits for a listener call running on another thread and returns at once
// when called from inside the subscription's own listener. It may outlive its subscriber.
class Subscription {
 public:
  virtual ~Subscription() = default;
  virtual void cancel() = 0;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
