// OPC UA server the quib-opcua tests talk to (node-opcua on 127.0.0.1; by default policy None and
// anonymous users).
//   node peer.js <port> <pkiDir> [settings]  serves; prints "READY <port>", then "CALL <echo>" per
//                                            call and "READ <node id> ..." per Read request
//   node peer.js --status-codes               prints "<name> <value>" for every status code it knows
// Its certificates (the server's and those of its users) are kept in <pkiDir>, made there when
// missing. Settings, as plants configure their servers:
//   --max-sessions <n>                    concurrent sessions (node-opcua's default otherwise)
//   --max-subscriptions-per-session <n>   subscriptions of one session
//   --token-lifetime <ms>                 lifetime of the secure channel's security tokens
//   --sign-and-encrypt                    only endpoints of mode SignAndEncrypt (Basic256Sha256)
//   --listed-security <Sign|SignAndEncrypt>
//                                         the None channel and the session are served (as for
//                                         discovery), but CreateSession lists only endpoints of
//                                         that mode (Basic256Sha256)
//   --no-anonymous                        no anonymous users: user name and password only
//   --ignore-message-limits               answers of any size and chunk count, in chunks of
//                                         8 KiB: the client's MaxMessageSize and MaxChunkCount
//                                         are not honoured
"use strict";
const ua = require("node-opcua");
const DT = ua.DataType;
const SC = ua.StatusCodes;

if (process.argv[2] === "--status-codes") {
  for (const name of Object.keys(SC)) {
    const code = SC[name];
    if (code && typeof code.value === "number" && code.name === name) {
      console.log(name + " " + code.value);
    }
  }
  process.exit(0);
}

const port = Number(process.argv[2]);
const pki = process.argv[3];
const option = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : undefined;
};
const capabilities = {};
if (option("--max-sessions") !== undefined) capabilities.maxSessions = option("--max-sessions");
if (option("--max-subscriptions-per-session") !== undefined) {
  capabilities.maxSubscriptionsPerSession = option("--max-subscriptions-per-session");
}
const tokenLifetime = option("--token-lifetime");
const flag = (name) => process.argv.includes(name);
const signAndEncrypt = flag("--sign-and-encrypt");
const anonymous = !flag("--no-anonymous");
const listedAt = process.argv.indexOf("--listed-security");
const listed = listedAt > 0 ? process.argv[listedAt + 1] : undefined;
if (listed !== undefined && listed !== "Sign" && listed !== "SignAndEncrypt") {
  console.error("--listed-security takes Sign or SignAndEncrypt");
  process.exit(2);
}
const listedMode = listed && ua.MessageSecurityMode[listed];
// Endpoints of security None (also behind --listed-security, hidden from CreateSession below)
// and of one secure mode.
const secureMode = signAndEncrypt ? ua.MessageSecurityMode.SignAndEncrypt : listedMode || undefined;
const none = !signAndEncrypt;
const securityModes = [...(none ? [ua.MessageSecurityMode.None] : []), ...(secureMode ? [secureMode] : [])];
const securityPolicies = [...(none ? [ua.SecurityPolicy.None] : []),
  ...(secureMode ? [ua.SecurityPolicy.Basic256Sha256] : [])];
// The smallest buffers (node-opcua sends in chunks of the ACK's ReceiveBufferSize), no limit of
// chunks, and node-opcua's largest message.
const ignoringMessageLimits = () => ({
  receiveBufferSize: 8192,
  sendBufferSize: 8192,
  maxMessageSize: 128 * 1024 * 1024,
  maxChunkCount: 0,
});
const certificates = (folder) =>
  new ua.OPCUACertificateManager({ rootFolder: folder, automaticallyAcceptUnknownCertificate: true });

const OPS = [
  ["UpdateHeartbeat", ["String"], ""],
  ["RegisterPublisher", ["String", "Int32", "Int32", "Int32", "Int32", "Boolean", "String"], "Int32"],
  ["UnregisterPublisher", ["String"], "Int32"],
  ["PublishData", ["String"], ""],
  ["RegisterSubscriber", ["String", "String", "String", "Int32", "Int32"], "Int32"],
  ["RegisterRemoteSubscriber", ["String", "String", "String", "Int32", "Int32"], "Int32"],
  ["UnregisterSubscriber", ["String", "String"], "Int32"],
  ["get_max_data_sample_size", ["String"], "Int32"],
  ["get_number_of_samples", ["String"], "Int32"],
  ["get_publishing_uri", ["String"], "String"],
  ["get_notification_port", ["String"], "Int32"],
  ["get_statistics", ["String"], "String[]"],
  ["get_heartbeat_interval", [], "Int32"],
  ["get_heartbeat_timeout", [], "Int32"],
  ["get_compute_checksum", ["String"], "Boolean"],
  ["get_shm_id", ["String"], "String"],
  ["CheckPubRegistrationPermitted", ["String"], "Boolean"],
  ["CheckPublisherExists", ["String"], "Boolean"],
  ["CheckRemotePublisherExists", ["String", "String"], "Boolean"],
  ["UpdateStatistics", ["String", "Int32", "UInt64"], ""],
  ["GetMaxPossibleBufferSize", ["Int32"], "Int32"],
  ["GetRegisteredStreams", [], "String[]"],
  ["GetConnectedBrokers", [], "String[]"],
];
const VIEWER_OPS = [["HandleRemoteCommand", ["String", "String", "String[]"], "String"]];
const SAMPLE = ["Int32", "Int32", "String", "ByteString", "Int32", "Int32", "String", "ByteString"];
const TOPICS = {
  Notif: ["String", "Int32"],
  Sample: SAMPLE,
  BadSample: ["Int64"].concat(SAMPLE.slice(1)),
  Packet: ["String", "Int32", "Int32", "Int32", "UInt64"].concat(SAMPLE),
};

const isArray = (t) => t.endsWith("[]");
const dataType = (t) => DT[t.replace("[]", "")];
const argument = (t, i) => ({
  name: "a" + i,
  dataType: dataType(t),
  valueRank: isArray(t) ? 1 : -1,
  ...(isArray(t) ? { arrayDimensions: [0] } : {}),
});
const variant = (t, v) => ({
  dataType: dataType(t),
  value: v,
  ...(isArray(t) ? { arrayType: ua.VariantArrayType.Array } : {}),
});
const good = (outputs) => ({ statusCode: SC.Good, outputArguments: outputs });
const show = (v) => {
  if (v.value === null || v.value === undefined) return "<null>";
  if (typeof v.value === "bigint") return JSON.stringify(v.value.toString());
  if (Array.isArray(v.value) || ArrayBuffer.isView(v.value)) return JSON.stringify(Array.from(v.value));
  return JSON.stringify(v.value);
};
// A topic's node nobody wrote holds its type's default: a null String or ByteString, zero.
const initial = (t) => (t === "String" || t === "ByteString" ? null : t === "UInt64" || t === "Int64" ? [0, 0] : 0);

function addObject(ns, name) {
  return ns.addObject({ browseName: name, nodeId: "s=" + name, organizedBy: ns.addressSpace.rootFolder.objects });
}

// Methods "<name>.<op>"; each call is logged and answered by answer(op, out, index, echo, reply, inputs).
function addInterface(ns, name, ops, answer) {
  const object = addObject(ns, name);
  ops.forEach(([op, inputs, output], index) => {
    const method = ns.addMethod(object, {
      browseName: op,
      nodeId: `s=${name}.${op}`,
      inputArguments: inputs.map(argument),
      outputArguments: output ? [argument(output, 0)] : [],
    });
    method.bindMethod((inputArguments, context, callback) => {
      const echo = `${op}(${inputArguments.map(show).join(",")})`;
      console.log("CALL " + echo);
      answer(op, output, index, echo, (result) => callback(null, result), inputArguments);
    });
  });
}

(async () => {
  const server = new ua.OPCUAServer({
    port,
    hostname: "127.0.0.1",
    allowAnonymous: anonymous,
    // No user is known: a server without anonymous access refuses every session.
    ...(anonymous ? {} : { userManager: { isValidUser: () => false } }),
    securityPolicies,
    securityModes,
    serverCertificateManager: certificates(pki),
    userCertificateManager: certificates(pki + "/users"),
    ...(Object.keys(capabilities).length > 0 ? { serverCapabilities: capabilities } : {}),
    ...(tokenLifetime !== undefined ? { defaultSecureTokenLifetime: tokenLifetime } : {}),
    ...(flag("--ignore-message-limits") ? { transportSettings: { adjustTransportLimits: ignoringMessageLimits } } : {}),
  });
  await server.initialize();
  const ns = server.engine.addressSpace.getOwnNamespace();

  addInterface(ns, "Broker", OPS, (op, out, index, echo, reply) => {
    if (!out) return reply(good([]));
    const value = out === "Int32" ? index : out === "Boolean" ? true : isArray(out) ? [echo, "x"] : echo;
    reply(good([variant(out, value)]));
  });
  const bad = {
    RegisterPublisher: good([variant("String", "one")]),
    get_statistics: good([variant("String", "s")]),
    get_number_of_samples: good([variant("Int32[]", [])]),
    get_shm_id: { statusCode: SC.BadInvalidArgument },
  };
  addInterface(ns, "BadBroker", OPS.map(([op, inputs]) => [op, inputs, ""]), (op, out, index, echo, reply) => {
    if (op === "get_heartbeat_timeout") {
      setTimeout(() => reply(good([variant("Int32", 5)])), 5000);
    } else {
      reply(bad[op] || good([]));
    }
  });
  addInterface(ns, "Viewer", VIEWER_OPS, (op, out, index, echo, reply) => reply(good([variant("String", echo)])));
  // Answers a String of as many bytes as its first command argument names: HandleRemoteCommand(w, c, ["<n>"]).
  addInterface(ns, "Sized", VIEWER_OPS, (op, out, index, echo, reply, inputs) =>
    reply(good([variant("String", "x".repeat(Number(inputs[2].value[0])))])));

  for (const [topic, types] of Object.entries(TOPICS)) {
    const object = addObject(ns, topic);
    types.forEach((t, k) => {
      ns.addVariable({
        componentOf: object,
        browseName: `${topic}.${k}`,
        nodeId: `s=${topic}.${k}`,
        dataType: t,
        accessLevel: ua.makeAccessLevelFlag("CurrentRead | CurrentWrite"),
        userAccessLevel: ua.makeAccessLevelFlag("CurrentRead | CurrentWrite"),
        value: new ua.Variant({ dataType: dataType(t), arrayType: ua.VariantArrayType.Scalar, value: initial(t) }),
      });
    });
  }

  if (listedMode) {
    // Before the answer is encoded: its endpoint list loses those of security None.
    server.on("response", (response) => {
      if (response instanceof ua.CreateSessionResponse) {
        response.serverEndpoints = response.serverEndpoints.filter((e) => e.securityMode !== ua.MessageSecurityMode.None);
      }
    });
  }

  server.on("request", (request) => {
    if (request.nodesToRead) {
      // Namespace 0 unwritten, as the client writes its ids ("i=2258").
      const ids = request.nodesToRead.map((n) => n.nodeId.toString().replace(/^ns=0;/, ""));
      console.log("READ " + ids.join(" "));
    }
  });

  await server.start();
  console.log("READY " + server.endpoints[0].port);
  const stop = async () => {
    await server.shutdown(0);
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
