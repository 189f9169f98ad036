/*
 * Receives requests on a ROUTER socket, runs them on a thread pool and sends the replies. One I/O
 * thread owns the socket: handle() checks a request, charges it to the byte budget and posts it to
 * its client's strand. Replies come back from any thread through the RuxReplyChannel, whose wakeup
 * brings the loop round to send them; those that a client's full pipe refuses wait in the backlog.
 * The running loop shares ownership of the Core, so it takes close(), not the loss of the last
 * outside reference, to end it.
 */
#include <quib/rux/RuxServer.h>

#include <quib/QuibException.h>
#include <quib/rux/EntryPoints.h>
#include <quib/rux/RuxServiceDispatcher.h>
#include <quib/rux/RuxQuib.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/LoopThread.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/ThreadPool.h>

#include <boost/throw_exception.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "RuxReplyChannel.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace rr {
namespace {

namespace wire = ::tavo::quib::rux::rr;

constexpr std::chrono::seconds STRAND_SWEEP_INTERVAL{10};
// Charged per queued request besides its payload (the request object and its frames).
constexpr std::size_t REQUEST_OVERHEAD_BYTES = 256;
// A client's pipe is full: try its replies again after this long.
constexpr std::chrono::milliseconds RETRY_INTERVAL{1};

using Frames = std::vector<zmq::message_t>;

// "/app/" and "Foo" give "/app/Foo"; an empty path or "/" gives "/Foo". Requests are matched by
// comparing their path frame with this text exactly.
std::string joinServicePath(const std::string& serverPath, const std::string& serviceName) {
  std::string path = serverPath;
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path + "/" + serviceName;
}

std::string frameText(const zmq::message_t& frame) {
  return std::string(static_cast<const char*>(frame.data()), frame.size());
}

}  // namespace

class RuxServer::Core : public std::enable_shared_from_this<RuxServer::Core> {
 public:
  Core(std::shared_ptr<RuxQuib> ruxQuib, const network::uri& serverUri, const RuxSettings& settings)
      : quib(std::move(ruxQuib)),
        uri(serverUri),
        path(serverUri.path()),
        replies(std::make_shared<RuxReplyChannel>(settings.rrMaxQueuedBytes)),
        pool(settings.rrMaxThreads),
        socket(quib->getContext(), zmq::socket_type::router),
        ioThread([this] {
          // The flag goes first: a loop woken before it was set would go back to polling, for up
          // to a second.
          stopping = true;
          replies->push({});  // wakes the loop
        }) {
    const int heartbeat = settings.rrHeartbeatIvlMs;
    socket.set(zmq::sockopt::linger, 0);
    // A reply to a client whose pipe is full is refused (and kept for later), never dropped.
    socket.set(zmq::sockopt::router_mandatory, 1);
    // Set before the bind, since ZeroMQ applies heartbeat options to later binds only. With an
    // interval of 1000 ms, a connection silent for 3000 ms after a ping is given up; the ttl asks
    // the same of the client's side.
    socket.set(zmq::sockopt::heartbeat_ivl, heartbeat);
    socket.set(zmq::sockopt::heartbeat_timeout, 3 * heartbeat);
    socket.set(zmq::sockopt::heartbeat_ttl, 3 * heartbeat);
    rux_detail::bindTo(socket, uri);
    pool.start();  // the threads start now, not within the first request's reply time
  }

  void start() {
    // Cannot be done in the constructor, where shared_from_this() has no owner yet. The loop's
    // reference keeps the Core alive until the loop returns.
    std::shared_ptr<Core> self = shared_from_this();
    ioThread.start([self] { self->loop(); });
  }

  void close() {
    {
      std::lock_guard<std::mutex> lock(closeMutex);
      if (closed) return;
      closed = true;
    }
    // Before the channel is closed: the stop function wakes the loop with a push, which a closed
    // channel would ignore.
    ioThread.close();
    replies->close();
    pool.close();
    // Outlives the lock below, so that entities whose last reference is here are destroyed without
    // servicesMutex held and may call back into the server.
    std::map<std::string, Service> removed;
    {
      std::lock_guard<std::mutex> lock(servicesMutex);
      removed.swap(services);
    }
    closedCondition.notify_all();
  }

  bool isClosed() {
    std::lock_guard<std::mutex> lock(closeMutex);
    return closed;
  }

  bool waitClosed(const std::chrono::steady_clock::time_point* until) {
    std::unique_lock<std::mutex> lock(closeMutex);
    if (until == nullptr) {
      // The predicate is tested before sleeping too, so a server closed earlier returns at once.
      closedCondition.wait(lock, [&] { return closed; });
      return true;
    }
    return closedCondition.wait_until(lock, *until, [&] { return closed; });
  }

  void addService(const std::string& name, const std::shared_ptr<RuxRrEntity>& entity) {
    if (!entity) boost::throw_exception(QuibException("no service implementation for " + name));
    std::lock_guard<std::mutex> lock(servicesMutex);
    const std::string key = joinServicePath(path, name);
    if (services.count(key)) {
      boost::throw_exception(QuibException("service " + name + " is already registered at " + uri.string()));
    }
    // Each registration gets a gate of its own, so a name registered again is not affected by the
    // closed gate of its predecessor.
    services[key] = Service{entity, std::make_shared<util::CallbackGate>()};
  }

  void removeService(const std::string& name) {
    std::shared_ptr<util::CallbackGate> gate;
    {
      std::lock_guard<std::mutex> lock(servicesMutex);
      auto it = services.find(joinServicePath(path, name));
      if (it == services.end()) return;
      gate = it->second.gate;
      services.erase(it);
    }
    // Erasing the entry is not enough: requests already posted hold a copy of the Service. With
    // the gate closed, they are answered with NO_SUCH_INSTANCE when their turn comes.
    gate->close();
  }

  std::shared_ptr<RuxQuib> quib;
  network::uri uri;
  std::string path;
  // Shared with the requests, which may outlive the Core and still push their replies.
  std::shared_ptr<RuxReplyChannel> replies;
  util::ThreadPool pool;
  std::shared_ptr<util::RateLimitedLog> serverLog = std::make_shared<util::RateLimitedLog>();

 private:
  struct Service {
    std::shared_ptr<RuxRrEntity> entity;
    std::shared_ptr<util::CallbackGate> gate;  // closed by unregisterService
  };

  void loop() {
    zmq::pollitem_t items[] = {{static_cast<void*>(socket), 0, ZMQ_POLLIN, 0},
                               {nullptr, replies->wakeFd(), ZMQ_POLLIN, 0}};
    auto nextSweep = std::chrono::steady_clock::now() + STRAND_SWEEP_INTERVAL;
    std::vector<zmq::message_t> frames;
    std::deque<Frames> outgoing;
    const std::string name = "server at " + uri.string();
    std::string endReason;
    while (!stopping) {
      try {
        // A pipe that has room again does not wake this poll, so a backlog is retried by the short
        // timeout.
        zmq::poll(items, 2, backlog.empty() ? std::chrono::milliseconds(1000) : RETRY_INTERVAL);
        // Drained before the queue is taken: a reply pushed in between leaves its signal for the
        // next poll. The other way round, its signal could be consumed while the reply stayed
        // queued.
        if (items[1].revents & ZMQ_POLLIN) replies->drainWakeup();
        replies->takeAll(outgoing);
        sendBacklog();
        for (auto& reply : outgoing) {
          // An empty entry is the stop function's wakeup, not a reply.
          if (!reply.empty()) sendReply(std::move(reply));
        }
        // takeAll() swaps, so whatever stayed in here would land in the channel's queue on the
        // next pass.
        outgoing.clear();
        while (!stopping && rux_detail::receiveMultipart(socket, frames)) handle(frames);
      } catch (const zmq::error_t& error) {
        if (rux_detail::endsLoop(error, *serverLog, name, endReason)) break;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextSweep) {
        sweepStrands();
        nextSweep = now + STRAND_SWEEP_INTERVAL;
      }
    }
    // Closed on the thread that used it, as ZeroMQ sockets must not be used by several threads at
    // once.
    socket.close();
    // After an error nobody may have called close() yet; this wakes the callers waiting in run().
    // An ordinary stop leaves endReason empty.
    if (!endReason.empty()) close();  // nothing is received or sent any more
  }

  enum class Sent { Yes, PipeFull, ClientGone };

  Sent trySend(Frames& frames) {
    try {
      return rux_detail::sendMultipart(socket, frames) ? Sent::Yes : Sent::PipeFull;
    } catch (const zmq::error_t&) {
      return Sent::ClientGone;  // EHOSTUNREACH: no connection with that routing id any more
    }
  }

  // Sends a reply, or keeps it behind the client's earlier replies while its pipe is full.
  void sendReply(Frames&& reply) {
    const std::string client = frameText(reply[0]);
    auto waiting = backlog.find(client);
    if (waiting != backlog.end()) {
      // Sending it now could overtake the earlier replies to this client.
      waiting->second.push_back(std::move(reply));
      return;
    }
    // Measured before the send, which leaves the messages empty; the release has to match what
    // push() charged.
    const std::size_t bytes = RuxReplyChannel::sizeOf(reply);
    const Sent sent = trySend(reply);
    if (sent == Sent::PipeFull) {
      backlog[client].push_back(std::move(reply));
      return;
    }
    replies->release(bytes);
    if (sent == Sent::ClientGone) dropGone(1);
  }

  void sendBacklog() {
    for (auto it = backlog.begin(); it != backlog.end();) {
      auto& queue = it->second;
      Sent sent = Sent::Yes;
      while (!queue.empty()) {
        const std::size_t bytes = RuxReplyChannel::sizeOf(queue.front());
        sent = trySend(queue.front());
        if (sent == Sent::PipeFull) break;
        replies->release(bytes);
        queue.pop_front();
        if (sent == Sent::ClientGone) {
          // The rest of the queue goes to the same lost client. With three replies waiting, the
          // first sent and the second finding the client gone, the third is released here and two
          // are reported as dropped.
          for (const auto& reply : queue) replies->release(RuxReplyChannel::sizeOf(reply));
          dropGone(queue.size() + 1);
          queue.clear();
        }
      }
      // An empty queue must not stay: it would keep the poll at its short timeout and hold back
      // the client's next reply.
      it = queue.empty() ? backlog.erase(it) : std::next(it);
    }
  }

  void dropGone(std::size_t count) {
    serverLog->write(log::Severity::Info,
                     std::to_string(count) + " replies dropped: their client disconnected before they could be sent");
  }

  void handle(std::vector<zmq::message_t>& frames) {
    if (frames.empty()) return;
    if (frames.size() < 3) {
      // Routing id and fewer than two frames: answered all the same, echoing what there is.
      const std::size_t parts = frames.size() - 1;
      zmq::message_t echoedPath = parts > 0 ? std::move(frames[1]) : zmq::message_t();
      RuxRequest malformed(replies, quib, std::move(frames[0]), std::move(echoedPath), zmq::message_t(),
                           wire::RuxHeader(), zmq::message_t(), std::string());
      malformed.sendError(wire::INVALID_ARGUMENT, "malformed request: " + std::to_string(parts) +
                                                      " frame(s), expected [path] [header] [payload]");
      return;
    }
    wire::RuxHeader header;
    const bool headerOk = header.ParseFromArray(frames[2].data(), static_cast<int>(frames[2].size()));
    const bool hasPayload = frames.size() >= 4;
    zmq::message_t payload = hasPayload ? std::move(frames[3]) : zmq::message_t();
    const std::string servicePath = frameText(frames[1]);
    // Copied under the lock, so the entity and gate stay valid if the service is unregistered
    // meanwhile.
    Service service;
    {
      std::lock_guard<std::mutex> lock(servicesMutex);
      auto it = services.find(servicePath);
      if (it != services.end()) service = it->second;
    }
    // Built before the checks, because each refusal below is sent through it. The header is
    // copied, not moved, as its type hash is still read.
    auto request = std::make_shared<RuxRequest>(replies, quib, std::move(frames[0]), std::move(frames[1]),
                                                std::move(frames[2]), header, std::move(payload), servicePath);
    if (!headerOk) {
      request->sendError(wire::INVALID_ARGUMENT, "Invalid Request: header parsing failed");
    } else if (!hasPayload) {
      request->sendError(wire::INVALID_ARGUMENT, "missing request frame");
    } else if (!service.entity) {
      request->sendError(wire::NO_SUCH_INSTANCE, "no service at " + servicePath);
    } else if (header.has_typehash() && header.typehash() != service.entity->typeHash()) {
      // A request without a type hash is accepted unchecked. Admission comes after this check, so
      // that requests refused for other reasons charge nothing.
      request->sendError(wire::UNSUPPORTED, "type hash mismatch at " + servicePath);
    } else if (!admit(*request)) {
      request->sendError(wire::OUT_OF_RESOURCES, "server busy: queued requests and replies exceed " +
                                                     std::to_string(replies->maxQueuedBytes()) + " bytes");
    } else {
      // The task captures what it needs but not the Core, so queued requests do not keep the
      // server alive.
      strandOf(request->getClientId())->post([service, request, serverLog = serverLog] {
        // The budget covers waiting, not execution, so the charge ends here even if the service
        // takes long.
        request->releaseCharge();
        if (request->isExpired()) {
          // Without this the request's destructor would send an error to a client that no longer
          // waits.
          request->discard();
          serverLog->write(log::Severity::Info, "request to " + request->getServiceName() +
                                                    " dropped unexecuted: its client stopped waiting for the reply");
          return;
        }
        const bool served = service.gate->run([&] { serve(*service.entity, request); });
        // The service was unregistered between the lookup and this turn.
        if (!served) {
          request->sendError(wire::NO_SUCH_INSTANCE, "no service at " + request->getServiceName());
        }
      });
    }
  }

  // Charges the request to the server's budget until its turn comes; false when full.
  bool admit(RuxRequest& request) {
    // A payload of 1000 bytes is charged as 1256, and an empty one still as 256, so that many tiny
    // requests reach the bound as well.
    const std::size_t bytes = request.payloadSize() + REQUEST_OVERHEAD_BYTES;
    if (!replies->tryCharge(bytes)) {
      serverLog->write(log::Severity::Warn, "request to " + request.getServiceName() +
                                                " refused: the server's queues hold their bound of " +
                                                std::to_string(replies->maxQueuedBytes()) + " bytes");
      return false;
    }
    // Recorded only after the budget took it; otherwise releaseCharge() would give back bytes
    // never charged.
    request.charge(bytes);
    return true;
  }

  // Keeps the service's exceptions from reaching the pool's thread. If the service replied before
  // it threw, the error is dropped, since a request is answered once.
  static void serve(RuxRrEntity& entity, const std::shared_ptr<RuxRequest>& request) {
    try {
      entity.processRequest(request);
    } catch (...) {
      request->sendError(wire::UNKNOWN_EXCEPTION, describeException(std::current_exception()));
    }
  }

  // Keyed by the hex client id, unlike the backlog, which uses the raw routing id.
  std::shared_ptr<util::Strand> strandOf(const std::string& client) {
    auto& strand = strands[client];
    if (!strand) strand = std::make_shared<util::Strand>(pool);
    return strand;
  }

  void sweepStrands() {
    for (auto it = strands.begin(); it != strands.end();) {
      // A count of one means that the map alone holds the strand. New references are handed out on
      // this thread only, so none can appear before the erase.
      if (it->second.use_count() == 1 && !it->second->busy()) {
        it = strands.erase(it);
      } else {
        ++it;
      }
    }
  }

  zmq::socket_t socket;  // I/O thread only once started
  std::atomic<bool> stopping{false};
  util::LoopThread ioThread;
  std::mutex servicesMutex;
  std::map<std::string, Service> services;                       // by full path "/<server path>/<name>"
  std::map<std::string, std::shared_ptr<util::Strand>> strands;  // I/O thread only
  std::map<std::string, std::deque<Frames>> backlog;             // replies by routing id; I/O thread only
  std::mutex closeMutex;
  std::condition_variable closedCondition;
  bool closed = false;
};

RuxServer::RuxServer(std::shared_ptr<RuxQuib> quib, const network::uri& uri, const RuxSettings& settings)
    : core_(std::make_shared<Core>(std::move(quib), uri, settings)) {
  core_->start();
}

// Dropping core_ would not do: the loop holds its own reference and would run on.
RuxServer::~RuxServer() { core_->close(); }

void RuxServer::registerService(const std::string& serviceName, const std::shared_ptr<RuxRrEntity>& entity) {
  core_->addService(serviceName, entity);
}

void RuxServer::registerService(const std::string& serviceName, const std::shared_ptr<RrEntity>& service,
                                const std::string& typeName, const std::string& libraryName,
                                const std::string& instanceName) {
  if (!service) boost::throw_exception(QuibException("no service implementation for " + serviceName));
  auto entry = core_->quib->entry<rux::ServerRegisterServiceEntry>("Server_registerService", typeName, libraryName);
  entry(this, service, serviceName, instanceName, core_->quib);
}

void RuxServer::unregisterService(const std::string& serviceName) { core_->removeService(serviceName); }

void RuxServer::run() {
  std::shared_ptr<Core> core = core_;  // the server may be destroyed while this waits
  core->waitClosed(nullptr);
}

// Returns true once the server is closed, false when maxTime passes first. The local reference
// keeps the Core alive during the wait.
bool RuxServer::run(std::chrono::milliseconds maxTime) {
  std::shared_ptr<Core> core = core_;
  const auto until = std::chrono::steady_clock::now() + maxTime;
  return core->waitClosed(&until);
}

void RuxServer::close() { core_->close(); }

bool RuxServer::isClosed() const { return core_->isClosed(); }

void RuxServer::post(std::function<void()> task) { core_->pool.post(std::move(task)); }

RuxServer::Executor RuxServer::getExecutor() const {
  // Weak, so that an executor kept by someone does not hold the Core. Once that is gone, the task
  // runs directly on the calling thread.
  std::weak_ptr<Core> weak = core_;
  return [weak](std::function<void()> task) {
    if (auto core = weak.lock()) {
      core->pool.post(std::move(task));
    } else {
      task();  // server gone: its reply channel drops whatever the task sends
    }
  };
}

std::shared_ptr<RuxQuib> RuxServer::getRuxQuib() const { return core_->quib; }

const std::string& RuxServer::getPath() const { return core_->path; }

}  // namespace rr
}  // namespace quib
}  // namespace tavo
