#ifndef QUIB_UTIL_SERIAL_EXECUTOR_H
#define QUIB_UTIL_SERIAL_EXECUTOR_H

#include <functional>
#include <memory>
#include <thread>

namespace tavo {
namespace quib {
namespace util {

// One thread that runs posted tasks in order. close() runs the tasks already posted, then
// ends the thread (joined; detached when close() is called on the thread itself).
// Tasks posted after close() are dropped. An exception escaping a task is logged.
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
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
