// Round trip of one remote-control call (HandleRemoteCommand with a 64 B and a 64 KiB argument,
// answered with an echo of the arguments) through the framework's synchronous client:
//   OPC UA: opc.rr:// client against the node-opcua test peer (a separate node process);
//   rux:    rux.rr:// client against a rux server in this process.
// Everything on 127.0.0.1. Prints mean and median per call and the ratio OPC UA / rux, the two
// calls timed in turns.
#include <OpcUaPeer.h>

#include <quib/LoadQuib.h>
#include <quib/Quib.hpp>
#include <quib/QuibException.h>

#include "vyx/icd/remotecontrol/RemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

#include <vyx/testsupport/BenchArguments.h>
#include <vyx/testsupport/BenchReport.h>
#include <vyx/testsupport/Loopback.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tavo::vyx::remotecontrol::RemoteControlRegistration;
using tavo::vyx::remotecontrol::RemoteControlRegistrationSync;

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

// The two calls in turns, after 10 rounds of warm-up, so that a change of the machine's load hits
// them alike.
void run(const char* what, int count, const std::string& payload, RemoteControlRegistrationSync& opcua,
         RemoteControlRegistrationSync& rux) {
  const std::vector<std::vector<double>> ms = vyx::bench::TimesInTurns(
      vyx::bench::Rounds::Exactly(count, 10),
      {{[&] { opcua.HandleRemoteCommand(payload, "c", {}); }}, {[&] { rux.HandleRemoteCommand(payload, "c", {}); }}});
  vyx::bench::PrintPeer(what, 22, "opc.rr", vyx::bench::SpreadInUs(ms[0]), "rux.rr", vyx::bench::SpreadInUs(ms[1]));
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "", 0);
  vyx::bench::PrintConditions();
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
