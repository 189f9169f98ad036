#ifndef VYX_STREAM_FORWARDER_H
#define VYX_STREAM_FORWARDER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vyx {

// Runs a stream's forwarding to other brokers on a thread of its own, so that announcing a
// sample (PublishData) does not wait for the copy-out. Wakes coalesce: one run serves every
// wake that came before it started.
class VyxStreamForwarder {
 public:
  explicit VyxStreamForwarder(std::function<void()> forward);
  // Ends the thread after a last run for what was announced before.
  ~VyxStreamForwarder();
  VyxStreamForwarder(const VyxStreamForwarder&) = delete;
  VyxStreamForwarder& operator=(const VyxStreamForwarder&) = delete;

  void Wake();

 private:
  void Run();

  std::function<void()> forward;
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
  bool stopping = false;
  std::thread thread;
};

}  // namespace vyx

#endif
