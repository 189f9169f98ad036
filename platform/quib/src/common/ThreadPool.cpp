#include <quib/util/ThreadPool.h>

#include <quib/util/RateLimitedLog.h>

#include <condition_variable>

namespace tavo {
namespace quib {
namespace util {

// The queue and the log of a pool, shared by its threads (which may outlive the pool object when
// it is destroyed on one of them) and its strands.
class ThreadPool::State {
 public:
  explicit State(OnClose onClose) : onClose_(onClose) {}

  bool post(Task&& task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
  }

  // Stops taking work; drops the queued tasks unless they are to run.
  void close() {
    std::deque<Task> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      if (onClose_ == OnClose::DropQueued) dropped.swap(queue_);
    }
    ready_.notify_all();
  }

  bool isClosed() const { return closed_.load(); }

  // A thread of the pool: runs tasks until the pool is closed and none is left to run.
  void work() {
    current() = this;
    while (true) {
      Task task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) break;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      run(task);
    }
    current() = nullptr;
  }

  void run(const Task& task) {
    try {
      task();
    } catch (...) {
      log_.writeCurrentException("framework task");
    }
  }

  // The pool whose thread this is (null on other threads).
  static const State*& current() {
    thread_local const State* state = nullptr;
    return state;
  }

 private:
  const OnClose onClose_;
  std::mutex mutex_;  // guards queue_ and the change of closed_
  std::condition_variable ready_;
  std::deque<Task> queue_;
  std::atomic<bool> closed_{false};
  RateLimitedLog log_;
};

ThreadPool::ThreadPool(std::size_t threads, OnClose onClose)
    : threadCount_(threads == 0 ? 1 : threads), state_(std::make_shared<State>(onClose)) {}

ThreadPool::~ThreadPool() {
  state_->close();
  joinOrDetach(runsHere());
}

bool ThreadPool::post(Task task) {
  start();
  return state_->post(std::move(task));
}

void ThreadPool::start() {
  if (started_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(threadsMutex_);
  if (started_.load() || state_->isClosed()) return;
  started_.store(true, std::memory_order_release);
  const std::shared_ptr<State> state = state_;
  for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([state] { state->work(); });
}

void ThreadPool::close() {
  state_->close();
  if (!runsHere()) joinOrDetach(false);
}

bool ThreadPool::runsHere() const { return State::current() == state_.get(); }

void ThreadPool::joinOrDetach(bool detach) {
  std::lock_guard<std::mutex> lock(threadsMutex_);
  for (std::thread& thread : threads_) {
    if (!thread.joinable()) continue;
    if (detach) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

Strand::Strand(ThreadPool& pool) : pool_(pool.state_) { pool.start(); }

bool Strand::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pool_->isClosed()) return false;
    queue_.push_back(std::move(task));
    if (scheduled_) return true;
    scheduled_ = true;
  }
  return schedule();
}

bool Strand::busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scheduled_;
}

bool Strand::schedule() {
  std::shared_ptr<Strand> self = shared_from_this();
  if (pool_->post([self] { self->runBatch(); })) return true;
  std::deque<Task> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(queue_);
  scheduled_ = false;
  return false;
}

void Strand::runBatch() {
  std::deque<Task> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  runner_ = std::this_thread::get_id();
  for (Task& task : batch) {
    pool_->run(task);
    task = nullptr;  // what it holds goes before the next one runs
  }
  runner_ = std::thread::id();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) {
      scheduled_ = false;
      return;
    }
  }
  schedule();
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
