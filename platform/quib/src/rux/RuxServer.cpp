#include <quib/rux/RuxServer.h>

#include <quib/QuibException.h>
#include <quib/rux/EntryPoints.h>
#include <quib/rux/RuxServiceDispatcher.h>
#include <quib/rux/RuxQuib.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/ThreadPool.h>

#include <boost/throw_exception.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "RuxReplyChannel.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace rr {
namespace {

namespace wire = ::tavo::quib::rux::rr;

constexpr std::chrono::seconds STRAND_SWEEP_INTERVAL{10};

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
  Core(std::shared_ptr<RuxQuib> ruxQuib, const network::uri& serverUri, const QuibProperties& properties)
      : quib(std::move(ruxQuib)),
        uri(serverUri),
        path(serverUri.path()),
        replies(std::make_shared<RuxReplyChannel>()),
        pool(getQuibProperty<std::size_t>(properties, "rux.rr.maxThreads", 64)),
        socket(quib->getContext(), zmq::socket_type::router) {
    const int heartbeat = getQuibProperty<int>(properties, "rux.rr.heartbeatIvlMs", 1000);
    socket.set(zmq::sockopt::linger, 0);
    socket.set(zmq::sockopt::heartbeat_ivl, heartbeat);
    socket.set(zmq::sockopt::heartbeat_timeout, 3 * heartbeat);
    socket.set(zmq::sockopt::heartbeat_ttl, 3 * heartbeat);
    rux_detail::bindTo(socket, uri);
  }

  void start() {
    std::shared_ptr<Core> self = shared_from_this();
    ioThread = std::thread([self] { self->loop(); });
  }

  void close() {
    {
      std::lock_guard<std::mutex> lock(closeMutex);
      if (closed) return;
      closed = true;
    }
    stopping = true;
    replies->push({});  // wakes the loop
    if (ioThread.joinable()) {
      if (ioThread.get_id() == std::this_thread::get_id()) {
        ioThread.detach();
      } else {
        ioThread.join();
      }
    }
    replies->close();
    pool.close();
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
    gate->close();
  }

  std::shared_ptr<RuxQuib> quib;
  network::uri uri;
  std::string path;
  std::shared_ptr<RuxReplyChannel> replies;
  util::ThreadPool pool;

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
    std::deque<std::vector<zmq::message_t>> outgoing;
    while (!stopping) {
      try {
        zmq::poll(items, 2, std::chrono::milliseconds(1000));
      } catch (const zmq::error_t&) {
        continue;  // EINTR
      }
      if (items[1].revents & ZMQ_POLLIN) replies->drainWakeup();
      replies->takeAll(outgoing);
      for (auto& reply : outgoing) {
        if (!reply.empty()) rux_detail::sendMultipart(socket, reply);
      }
      outgoing.clear();
      while (!stopping && rux_detail::receiveMultipart(socket, frames)) handle(frames);
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextSweep) {
        sweepStrands();
        nextSweep = now + STRAND_SWEEP_INTERVAL;
      }
    }
    socket.close();
  }

  void handle(std::vector<zmq::message_t>& frames) {
    if (frames.size() < 3) return;  // not a request of this protocol
    wire::RuxHeader header;
    const bool headerOk = header.ParseFromArray(frames[2].data(), static_cast<int>(frames[2].size()));
    const bool hasPayload = frames.size() >= 4;
    zmq::message_t payload = hasPayload ? std::move(frames[3]) : zmq::message_t();
    const std::string servicePath = frameText(frames[1]);
    Service service;
    {
      std::lock_guard<std::mutex> lock(servicesMutex);
      auto it = services.find(servicePath);
      if (it != services.end()) service = it->second;
    }
    auto request = std::make_shared<RuxRequest>(replies, quib, std::move(frames[0]), std::move(frames[1]),
                                                std::move(frames[2]), header, std::move(payload), servicePath);
    if (!headerOk) {
      request->sendError(wire::INVALID_ARGUMENT, "Invalid Request: header parsing failed");
    } else if (!hasPayload) {
      request->sendError(wire::INVALID_ARGUMENT, "missing request frame");
    } else if (!service.entity) {
      request->sendError(wire::NO_SUCH_INSTANCE, "no service at " + servicePath);
    } else if (header.has_typehash() && header.typehash() != service.entity->typeHash()) {
      request->sendError(wire::UNSUPPORTED, "type hash mismatch at " + servicePath);
    } else {
      strandOf(request->getClientId())->post([service, request] {
        const bool served = service.gate->run([&] { serve(*service.entity, request); });
        if (!served) {
          request->sendError(wire::NO_SUCH_INSTANCE, "no service at " + request->getServiceName());
        }
      });
    }
  }

  static void serve(RuxRrEntity& entity, const std::shared_ptr<RuxRequest>& request) {
    try {
      entity.processRequest(request);
    } catch (...) {
      request->sendError(wire::UNKNOWN_EXCEPTION, describeException(std::current_exception()));
    }
  }

  std::shared_ptr<util::Strand> strandOf(const std::string& client) {
    auto& strand = strands[client];
    if (!strand) strand = std::make_shared<util::Strand>(pool);
    return strand;
  }

  void sweepStrands() {
    for (auto it = strands.begin(); it != strands.end();) {
      if (it->second.use_count() == 1 && !it->second->busy()) {
        it = strands.erase(it);
      } else {
        ++it;
      }
    }
  }

  zmq::socket_t socket;  // I/O thread only once started
  std::thread ioThread;
  std::atomic<bool> stopping{false};
  std::mutex servicesMutex;
  std::map<std::string, Service> services;                       // by full path "/<server path>/<name>"
  std::map<std::string, std::shared_ptr<util::Strand>> strands;  // I/O thread only
  std::mutex closeMutex;
  std::condition_variable closedCondition;
  bool closed = false;
};

RuxServer::RuxServer(std::shared_ptr<RuxQuib> quib, const network::uri& uri, const QuibProperties& properties)
    : core_(std::make_shared<Core>(std::move(quib), uri, properties)) {
  core_->start();
}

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

bool RuxServer::run(std::chrono::milliseconds maxTime) {
  std::shared_ptr<Core> core = core_;
  const auto until = std::chrono::steady_clock::now() + maxTime;
  return core->waitClosed(&until);
}

void RuxServer::close() { core_->close(); }

bool RuxServer::isClosed() const { return core_->isClosed(); }

void RuxServer::post(std::function<void()> task) { core_->pool.post(std::move(task)); }

RuxServer::Executor RuxServer::getExecutor() const {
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
