// Peer process of the framework's tests:
//   quib-test-peer serve <port>              Echo service at rux.rr://127.0.0.1:<port>/svc/Echo
//   quib-test-peer serve-and-return <port>   the same on a detached thread; main returns
//   quib-test-peer publish <port> <topic> <bytes>  Frames of <bytes> payload every 10 ms, the
//                                            source timestamp the wall clock in seconds; at most
//                                            4 MiB queued
// Prints "ready" once serving or publishing.
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

using namespace quibtest;
namespace rr = tavo::quib::rr;
namespace ps = tavo::quib::ps;

std::unique_ptr<rr::Server> startServer(int port) {
  auto server = ruxQuib()->createServer(network::uri(rrUri(port, "/svc")), rr::qos::QoS::DEFAULT, {});
  server->registerService<AsyncEcho>("Echo", std::make_shared<ScriptedEcho>());
  return server;
}

int publish(int port, const std::string& topic, std::size_t bytes) {
  auto publisher = ruxQuib()->getPublisher<Frame>(
      network::uri("rux.ps://127.0.0.1:" + std::to_string(port) + "/" + topic),
      {ps::qos::Latency(10000), ps::qos::Deadline(10000)}, {{"rux.ps.maxQueuedBytes", std::to_string(4 << 20)}});
  auto frame = publisher->createDataEntity();
  frame->setName(topic);
  auto instance = publisher->createInstancePublisher(frame);
  std::string payload(bytes, '\0');
  std::cout << "ready" << std::endl;
  for (std::int32_t counter = 1;; ++counter) {
    for (std::size_t i = 0; i < bytes; ++i) payload[i] = static_cast<char>((counter + i) & 0xff);
    frame->setCounter(counter);
    frame->getPayload()->setBlob(payload);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    instance->publish(std::chrono::duration<double>(now).count(), frame, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const int port = std::atoi(argv[2]);
  if (mode == "serve") {
    auto server = startServer(port);
    std::cout << "ready" << std::endl;
    server->run();
    return 0;
  }
  if (mode == "serve-and-return") {
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    std::thread([&, port] {
      auto server = startServer(port);
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready = true;
        started.notify_all();
      }
      server->run();
    }).detach();
    std::unique_lock<std::mutex> lock(mutex);
    started.wait(lock, [&] { return ready; });
    std::cout << "ready" << std::endl;
    return 0;
  }
  if (mode == "publish" && argc == 5) return publish(port, argv[3], std::strtoul(argv[4], nullptr, 10));
  return 2;
}
