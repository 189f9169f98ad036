// Round trip of one remote-control call (HandleRemoteCommand with a 64 B and a 64 KiB argument,
// answered with an echo of the arguments) through the framework's synchronous client:
//   OPC UA: opc.rr:// client against the node-opcua test peer (a separate node process);
//   rux:    rux.rr:// client against a rux server in this process.
// Everything on 127.0.0.1. Prints mean and median per call and the ratio OPC UA / rux.
#include <OpcUaPeer.h>

#include <quib/LoadQuib.h>
#include <quib/Quib.hpp>
#include <quib/QuibException.h>

#include "vyx/icd/remotecontrol/RemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

#include <vyx/testsupport/Loopback.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tavo::vyx::remotecontrol::RemoteControlRegistration;
using tavo::vyx::remotecontrol::RemoteControlRegistrationSync;

struct Figures {
  double meanUs;
  double medianUs;
};

template <class Body>
Figures measure(int count, Body body) {
  std::vector<double> us;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    body();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double v : us) sum += v;
  return {sum / us.size(), us[us.size() / 2]};
}

// The peer's answer: the call written out with its arguments.
class EchoViewer : public RemoteControlRegistration {
 public:
  std::string HandleRemoteCommand(const std::string& widget, const std::string& command,
                                  const std::vector<std::string>& arguments) override {
    std::string echo = "HandleRemoteCommand(\"" + widget + "\",\"" + command + "\",[";
    for (std::size_t i = 0; i < arguments.size(); ++i) echo += (i ? ",\"" : "\"") + arguments[i] + "\"";
    return echo + "])";
  }
};

void run(const char* what, int count, const std::string& payload, RemoteControlRegistrationSync& opcua,
         RemoteControlRegistrationSync& rux) {
  for (int i = 0; i < 10; ++i) {  // warm-up
    opcua.HandleRemoteCommand(payload, "c", {});
    rux.HandleRemoteCommand(payload, "c", {});
  }
  const Figures o = measure(count, [&] { opcua.HandleRemoteCommand(payload, "c", {}); });
  const Figures r = measure(count, [&] { rux.HandleRemoteCommand(payload, "c", {}); });
  std::printf(
      "%-22s opc.rr mean %9.1f us median %9.1f us | rux.rr mean %9.1f us median %9.1f us | ratio mean %.2f median "
      "%.2f\n",
      what, o.meanUs, o.medianUs, r.meanUs, r.medianUs, o.meanUs / r.meanUs, o.medianUs / r.medianUs);
}

}  // namespace

int main() {
  try {
    tavo::quib::opcua::test::OpcUaPeer peer;
    const std::string opcUri =
        "opc.rr://127.0.0.1:" + std::to_string(peer.port()) + "#ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand";
    auto opcua = tavo::quib::loadQuibForUri(opcUri, {})
                     ->getClient<RemoteControlRegistrationSync>(network::uri(opcUri),
                                                                {tavo::quib::rr::qos::ReplyTime(10000)}, {});
    opcua->asyncConnect().wait_for(boost::chrono::seconds(30));

    const std::string serverUri = "rux.rr://127.0.0.1:" + std::to_string(vyx::test::FreePort()) + "/viewer";
    auto ruxQuib = tavo::quib::loadQuibForUri(serverUri, {})->getQuib(network::uri(serverUri));
    auto server = ruxQuib->createServer(network::uri(serverUri), tavo::quib::rr::qos::QoS::DEFAULT, {});
    server->registerService<RemoteControlRegistration>("RemoteControl", std::make_shared<EchoViewer>());
    auto rux = ruxQuib->getClient<RemoteControlRegistrationSync>(network::uri(serverUri + "/RemoteControl"),
                                                                 {tavo::quib::rr::qos::ReplyTime(10000)}, {});
    rux->asyncConnect().wait_for(boost::chrono::seconds(10));

    run("call, 64 B argument", 300, std::string(64, 'a'), *opcua, *rux);
    run("call, 64 KiB argument", 100, std::string(64 * 1024, 'a'), *opcua, *rux);
    server->close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "opcua-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
