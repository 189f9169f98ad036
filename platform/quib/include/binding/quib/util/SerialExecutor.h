#ifndef QUIB_UTIL_SERIAL_EXECUTOR_H
#define QUIB_UTIL_SERIAL_EXECUTOR_H

#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace tavo {
namespace quib {
namespace util {

// One thread (a boost::asio::thread_pool of one) that runs posted tasks in order. close()
// runs the tasks already posted, then ends the thread (joined; in the background when close()
// is called on the thread itself). Tasks posted after close() are dropped. An exception
// escaping a task is logged.
class SerialExecutor {
 public:
  SerialExecutor();
  ~SerialExecutor();  // close()
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;

  // False when the executor is closed (the task is dropped).
  bool post(std::function<void()> task);
  void close();
  bool isCurrentThread() const;

 private:
  std::mutex mutex_;  // guards closed_ and the posting
  bool closed_ = false;
  std::shared_ptr<boost::asio::thread_pool> thread_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
