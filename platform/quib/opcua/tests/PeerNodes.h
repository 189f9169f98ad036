#ifndef QUIB_OPCUA_TESTS_PEER_NODES_H
#define QUIB_OPCUA_TESTS_PEER_NODES_H

#include "ua/Services.h"

#include <quib/opcua/util/OpcUaClient.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// The peer's notification topic: node 0 "Notif.0" (String), node 1 "Notif.1" (Int32).
inline std::vector<ua::NodeId> notificationNodes() {
  return {ua::NodeId::stringId(1, "Notif.0"), ua::NodeId::stringId(1, "Notif.1")};
}

// Writes both nodes in one Write; returns the per-node results.
inline std::vector<ua::StatusCode> writeNotification(util::OpcUaClient& client, const std::string& stream,
                                                     std::int32_t type) {
  const ua::String view = ua::viewOf(stream);
  std::vector<ua::WriteValue> values(2);
  const auto nodes = notificationNodes();
  for (std::size_t i = 0; i < 2; ++i) {
    values[i].nodeId = nodes[i];
    values[i].value.hasValue = true;
  }
  values[0].value.value = ua::Variant::scalarOf(ua::types::String, &view);
  values[1].value.value = ua::Variant::scalarOf(ua::types::Int32, &type);
  return client
      .writeAsync(values.data(), values.size(), std::chrono::steady_clock::now() + std::chrono::seconds(5), 5000)
      .get()
      .results;
}

// A Read of the server's clock (what the keep-alive reads), waiting for the session at most
// `submitWait`.
inline future<ua::ReadResponse> readServerTime(util::OpcUaClient& client,
                                               std::chrono::milliseconds submitWait = std::chrono::seconds(3),
                                               std::int64_t replyTimeMs = 10000) {
  ua::ReadValueId node;
  node.nodeId = ua::NodeId::numericId(0, ua::SERVER_CURRENT_TIME);
  return client.readAsync(&node, 1, std::chrono::steady_clock::now() + submitWait, replyTimeMs);
}

// A session token (an encoded NodeId) in each NodeId form.
inline std::vector<const char*> tokenForms() {
  return {"00 05",
          "01 02 05 00",
          "02 00 00 05 00 00 00",
          "03 01 00 01 00 00 00 74",
          "04 00 00 91 2B 96 72 75 FA E6 4A 8D 28 B4 04 DC 7D AF 63",
          "05 01 00 03 00 00 00 AA BB CC"};
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
