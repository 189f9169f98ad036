#ifndef QUIB_RUX_RUX_SETTINGS_H
#define QUIB_RUX_RUX_SETTINGS_H

#include <quib/QuibProperties.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tavo {
namespace quib {

// One setting of the rux middleware: its property key, its value when the key is absent, and
// the values it may take.
template <class T>
struct RuxSetting {
  const char* key;
  T fallback;
  T min;
  T max;
};

// The settings of the rux middleware. Every setting's key, default and range are defined here,
// once. The properties given to the middleware (its factory) or to one of its servers, clients,
// publishers or subscribers are read and checked once, where they enter the middleware; its
// parts get these typed values and never read properties themselves.
struct RuxSettings {
  static constexpr std::size_t MiB = std::size_t(1) << 20;
  // Byte bounds stay below this, so that sums charged against them cannot overflow.
  static constexpr std::size_t MAX_BYTES = std::numeric_limits<std::size_t>::max() / 2;
  static constexpr std::size_t MAX_THREADS = 1024;

  // Threads of the middleware's completion pool (from the middleware's properties).
  static constexpr RuxSetting<std::size_t> COMPLETION_THREADS{"rux.completionThreads", 4, 1, MAX_THREADS};
  // A client's reply time without a ReplyTime QoS, in seconds; negative: none.
  static constexpr RuxSetting<std::int64_t> RR_CALL_TIMEOUT_SEC{
      "rux.rr.callTimeoutSec", -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  // ZMTP heartbeat interval of clients and servers, in milliseconds; a peer silent for three
  // intervals is lost.
  static constexpr RuxSetting<int> RR_HEARTBEAT_IVL_MS{"rux.rr.heartbeatIvlMs", 1000, 1, INT_MAX / 3};
  // A server's bound on the bytes of requests waiting for their turn and replies waiting to be sent.
  static constexpr RuxSetting<std::size_t> RR_MAX_QUEUED_BYTES{"rux.rr.maxQueuedBytes", 64 * MiB, 1, MAX_BYTES};
  // Threads of a server that run its requests.
  static constexpr RuxSetting<std::size_t> RR_MAX_THREADS{"rux.rr.maxThreads", 16, 1, MAX_THREADS};
  // Bound on the bytes queued by a publishing socket, and by a subscriber for its listeners.
  static constexpr RuxSetting<std::size_t> PS_MAX_QUEUED_BYTES{"rux.ps.maxQueuedBytes", 64 * MiB, 1, MAX_BYTES};
  // The newest samples such a queue keeps beyond its byte bound (notices aside): a stream whose
  // samples are larger than half the bound keeps as many waiting.
  static constexpr RuxSetting<std::size_t> PS_MIN_QUEUED_SAMPLES{"rux.ps.minQueuedSamples", 1, 1, MAX_BYTES};
  // Messages ZeroMQ holds for each subscriber of a publishing socket / for a subscriber.
  static constexpr RuxSetting<int> PS_SND_HWM{"rux.ps.sndHwm", 16, 1, INT_MAX};
  static constexpr RuxSetting<int> PS_RCV_HWM{"rux.ps.rcvHwm", 1000, 1, INT_MAX};
  // Subscribers take samples of any type hash.
  static constexpr RuxSetting<bool> PS_DISABLE_TYPE_HASH_CHECK{"rux.ps.disableTypeHashCheck", false, false, true};

  // Every setting at its default.
  RuxSettings() = default;
  // Reads every key the properties hold (others are left to other middlewares); a value that is
  // not one of the setting's type and range throws std::runtime_error
  // "invalid value for QUIB property "<key>": <value> (expected <range>)". Implicit, so that a
  // part made from its caller's properties reads them right there.
  RuxSettings(const QuibProperties& properties);  // NOLINT: implicit by design

  std::size_t completionThreads = COMPLETION_THREADS.fallback;
  std::int64_t rrCallTimeoutSec = RR_CALL_TIMEOUT_SEC.fallback;
  int rrHeartbeatIvlMs = RR_HEARTBEAT_IVL_MS.fallback;
  std::size_t rrMaxQueuedBytes = RR_MAX_QUEUED_BYTES.fallback;
  std::size_t rrMaxThreads = RR_MAX_THREADS.fallback;
  std::size_t psMaxQueuedBytes = PS_MAX_QUEUED_BYTES.fallback;
  std::size_t psMinQueuedSamples = PS_MIN_QUEUED_SAMPLES.fallback;
  int psSndHwm = PS_SND_HWM.fallback;
  int psRcvHwm = PS_RCV_HWM.fallback;
  bool psDisableTypeHashCheck = PS_DISABLE_TYPE_HASH_CHECK.fallback;
};

}  // namespace quib
}  // namespace tavo

#endif
