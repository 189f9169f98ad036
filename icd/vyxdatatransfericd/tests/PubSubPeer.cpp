// Peer process of the publish/subscribe tests: publishes DataPackets or subscribes to
// NotificationSamples on a rux.ps URI and reports on standard output. Ends on SIGTERM.
//
//   vyxdatatransfericd-test-peer publish-packets <uri> <stream> <data bytes>
//   vyxdatatransfericd-test-peer subscribe-notifications <uri> <stream>

#include <quib/ps/Subscriber.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <quib/Quib.hpp>
#include <string>
#include <thread>

#include "PubSubPattern.h"
#include "vyx/icd/datatransfer/Vyxdatatransfericd.h"

namespace {

using namespace tavo::vyx::datatransfer;
namespace ps = tavo::quib::ps;

// Runs one side of a publish/subscribe exchange as its own process. main picks publishPackets or
// subscribeNotifications by the first argument and the exact argument count; both obtain their
// quib from quibFor and then loop without returning. Each prints a line once it is set up, flushed
// by std::endl so that a process reading the output through a pipe sees it at once.
std::shared_ptr<tavo::quib::Quib> quibFor(const std::string& uri) {
  return tavo::quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
}

int publishPackets(const std::string& uri, const std::string& stream, std::size_t bytes) {
  auto publisher = quibFor(uri)->getPublisher<DataPacket>(network::uri(uri), ps::qos::QoS::DEFAULT, {});
  auto packet = publisher->createDataEntity();
  // The stream identifier is the packet's key and must be set before the instance publisher is
  // made from it. fillPacket leaves it alone, so the one packet object can be refilled for each
  // round.
  packet->setData_stream_identifier(stream);
  auto instance = publisher->createInstancePublisher(packet);
  std::cout << "publishing" << std::endl;
  for (std::int32_t sequence = 0;; ++sequence) {
    vyx::test::fillPacket(*packet, sequence, bytes);
    instance->publish(static_cast<double>(sequence), packet, 450);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int subscribeNotifications(const std::string& uri, const std::string& stream) {
  auto subscriber = quibFor(uri)->getSubscriber<NotificationSample>(network::uri(uri), ps::qos::QoS::DEFAULT, {});
  auto key = subscriber->createDataEntity();
  key->setData_stream_identifier(stream);
  ps::DataEventFilter<NotificationSample> filter(key, ps::ALIVE, {ps::CREATED, ps::UPDATED});
  // The subscription is held in a local variable, which the endless loop below keeps in scope for
  // the life of the process.
  auto subscription = subscriber->subscribeAsync(
      filter, [](ps::Subscriber<NotificationSample>&, const ps::DataEvent<NotificationSample>& e) {
        // Events without valid data are dropped before getData is used.
        if (!e.hasValidData()) return;
        std::cout << "received " << e.getData()->getData_stream_identifier() << " "
                  << e.getData()->getNotification_type() << std::endl;
      });
  std::cout << "subscribed" << std::endl;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // argc counts the program name too: 5 means mode, URI, stream and byte count.
  if (mode == "publish-packets" && argc == 5) {
    return publishPackets(argv[2], argv[3], std::stoul(argv[4]));
  }
  if (mode == "subscribe-notifications" && argc == 4) {
    return subscribeNotifications(argv[2], argv[3]);
  }
  std::cerr << "usage: vyxdatatransfericd-test-peer publish-packets <uri> <stream> <bytes> | "
               "subscribe-notifications <uri> <stream>"
            << std::endl;
  return 2;
}
