#include "RuxReactor.h"

#include <quib/util/RateLimitedLog.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace rux_detail {
namespace {

using Clock = IoHandler::Clock;

// Milliseconds until `due`, rounded up; -1 (no limit) for the far future.
long pollTimeoutMs(Clock::time_point due, Clock::time_point now) {
  if (due == Clock::time_point::max()) return -1;
  if (due <= now) return 0;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now + std::chrono::microseconds(999));
  return static_cast<long>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1000 * 1000));
}

}  // namespace

class Reactor::Core {
 public:
  void loop() {
    rebuildItems();
    while (applyChanges()) {
      const Clock::time_point due = earliestDue();
      try {
        zmq::poll(items.data(), items.size(), std::chrono::milliseconds(pollTimeoutMs(due, Clock::now())));
      } catch (const zmq::error_t& error) {
        std::string reason;
        if (!endsLoop(error, reactorLog, "I/O reactor", reason)) continue;
        endOnError(reason);
        return;
      }
      if (items[0].revents & ZMQ_POLLIN) wakeup.drain();
      const Clock::time_point now = Clock::now();
      for (Entry& entry : entries) {
        if (isReady(entry, now)) serviceOne(entry, now);
      }
    }
    for (Entry& entry : entries) detachOne(*entry.handler);
    entries.clear();
  }

  // Asks the loop to return.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wakeup.signal();
  }

  std::mutex mutex;  // guards the members up to the I/O thread's own
  std::condition_variable removed;
  std::vector<std::shared_ptr<IoHandler>> adding;
  std::vector<IoHandler*> removing;  // kept alive by their removers (or by entries, when removed from the I/O thread)
  bool stopping = false;
  bool failed = false;  // the loop ended on an error: nothing is served any more
  std::string failure;  // why
  Wakeup wakeup;
  util::RateLimitedLog reactorLog;

 private:
  struct Entry {
    std::shared_ptr<IoHandler> handler;
    Clock::time_point due;
    std::size_t firstItem;
    std::size_t itemCount;
  };

  // Takes the handlers added and removed; false when the reactor stops.
  bool applyChanges() {
    std::vector<std::shared_ptr<IoHandler>> added;
    std::vector<IoHandler*> gone;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) return false;
      if (adding.empty() && removing.empty()) return true;
      added.swap(adding);
      gone = removing;
    }
    for (auto& handler : added) entries.push_back(Entry{std::move(handler), Clock::time_point(), 0, 0});
    for (IoHandler* handler : gone) {
      auto it =
          std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.handler.get() == handler; });
      if (it == entries.end()) continue;
      // Released before the remover is told: a remover waiting in remove() still holds the
      // handler, so it ends on the remover's thread; one that removed it from this thread may
      // have let go of it already, and then it ends here.
      const std::shared_ptr<IoHandler> taken = std::move(it->handler);
      entries.erase(it);
      detachOne(*taken);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (IoHandler* handler : gone) removing.erase(std::find(removing.begin(), removing.end(), handler));
    }
    removed.notify_all();
    rebuildItems();
    return true;
  }

  void rebuildItems() {
    items.assign(1, zmq::pollitem_t{nullptr, wakeup.fd(), ZMQ_POLLIN, 0});
    for (Entry& entry : entries) {
      entry.firstItem = items.size();
      for (zmq::socket_t* socket : entry.handler->sockets()) {
        items.push_back(zmq::pollitem_t{static_cast<void*>(*socket), 0, ZMQ_POLLIN, 0});
      }
      entry.itemCount = items.size() - entry.firstItem;
    }
  }

  Clock::time_point earliestDue() const {
    Clock::time_point due = Clock::time_point::max();
    for (const Entry& entry : entries) due = std::min(due, entry.due);
    return due;
  }

  bool isReady(Entry& entry, Clock::time_point now) {
    bool ready = entry.handler->woken_.exchange(false) || now >= entry.due;
    for (std::size_t i = 0; i < entry.itemCount; ++i)
      ready = ready || (items[entry.firstItem + i].revents & ZMQ_POLLIN);
    return ready;
  }

  void serviceOne(Entry& entry, Clock::time_point now) {
    try {
      entry.due = entry.handler->service(now);
    } catch (...) {
      reactorLog.writeCurrentException("I/O reactor");
      entry.due = now + std::chrono::milliseconds(100);
    }
  }

  // A poll that failed for another reason than an interrupted call (the context terminated, a
  // socket gone bad) fails for good: the loop ends, and every handler, including those being
  // added meanwhile, is told why and detached before removers and adders learn of the end.
  void endOnError(const std::string& reason) {
    std::vector<std::shared_ptr<IoHandler>> ending;
    for (Entry& entry : entries) ending.push_back(std::move(entry.handler));
    entries.clear();
    while (true) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& handler : adding) ending.push_back(std::move(handler));
        adding.clear();
        if (ending.empty()) {
          failed = true;
          failure = reason;
          removing.clear();
          break;
        }
      }
      for (auto& handler : ending) endOne(*handler, reason);
      ending.clear();
    }
    removed.notify_all();
  }

 public:
  void endOne(IoHandler& handler, const std::string& reason) {
    try {
      handler.ended(reason);
    } catch (...) {
      reactorLog.writeCurrentException("I/O reactor");
    }
    detachOne(handler);
  }

  void detachOne(IoHandler& handler) {
    try {
      handler.detach();
    } catch (...) {
      reactorLog.writeCurrentException("I/O reactor");
    }
  }

 private:
  // I/O thread only.
  std::vector<Entry> entries;
  std::vector<zmq::pollitem_t> items;  // the wake-up first, then the handlers' sockets in order
};

Reactor::Reactor() : core_(std::make_shared<Core>()), thread_([core = core_] { core->stop(); }) {
  thread_.start([core = core_] { core->loop(); });
}

// On the reactor's own thread, the loop ends once the handler being serviced returns.
Reactor::~Reactor() { thread_.close(); }

void Reactor::add(std::shared_ptr<IoHandler> handler) {
  bool failed = false;
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    failed = core_->failed;
    if (failed) {
      failure = core_->failure;
    } else {
      core_->adding.push_back(handler);
    }
  }
  if (failed) {
    core_->endOne(*handler, failure);  // nothing serves it any more
    return;
  }
  core_->wakeup.signal();
}

void Reactor::wake(IoHandler& handler) {
  if (!handler.woken_.exchange(true)) core_->wakeup.signal();
}

void Reactor::remove(const std::shared_ptr<IoHandler>& handler) {
  std::unique_lock<std::mutex> lock(core_->mutex);
  if (core_->failed) return;  // detached when the loop ended
  core_->removing.push_back(handler.get());
  core_->wakeup.signal();
  if (thread_.runsHere()) return;
  core_->removed.wait(lock, [&] {
    return core_->stopping || core_->failed ||
           std::find(core_->removing.begin(), core_->removing.end(), handler.get()) == core_->removing.end();
  });
}

bool Reactor::isCurrentThread() const { return thread_.runsHere(); }

}  // namespace rux_detail
}  // namespace quib
}  // namespace tavo
