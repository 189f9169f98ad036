/*
 * Reads the settings from text properties, taking the fallback for a missing key and rejecting a
 * value that does not parse or is out of range.
 */
#include <quib/rux/RuxSettings.h>

#include <string>

namespace tavo {
namespace quib {
namespace {

// Preferred to the template for bool, whose bounds to_string would print as digits.
std::string expected(const RuxSetting<bool>& /*setting*/) { return "true or false"; }

template <class T>
std::string expected(const RuxSetting<T>& setting) {
  return std::to_string(setting.min) + ".." + std::to_string(setting.max);
}

template <class T>
T read(const QuibProperties& properties, const RuxSetting<T>& setting) {
  const auto it = properties.find(setting.key);
  if (it == properties.end()) return setting.fallback;
  T value{};
  // With bounds 1..64, "64" passes, while "65" is reported as "65 (expected 1..64)". The fallback
  // above is returned without a range check.
  if (!detail::parsePropertyValue(it->second, value) || value < setting.min || value > setting.max) {
    detail::throwInvalidProperty(setting.key, it->second + " (expected " + expected(setting) + ")");
  }
  return value;
}

}  // namespace

// The first invalid value ends the construction, so one is reported at a time.
RuxSettings::RuxSettings(const QuibProperties& properties)
    : completionThreads(read(properties, COMPLETION_THREADS)),
      rrCallTimeoutSec(read(properties, RR_CALL_TIMEOUT_SEC)),
      rrHeartbeatIvlMs(read(properties, RR_HEARTBEAT_IVL_MS)),
      rrMaxQueuedBytes(read(properties, RR_MAX_QUEUED_BYTES)),
      rrMaxThreads(read(properties, RR_MAX_THREADS)),
      psMaxQueuedBytes(read(properties, PS_MAX_QUEUED_BYTES)),
      psMinQueuedSamples(read(properties, PS_MIN_QUEUED_SAMPLES)),
      psSndHwm(read(properties, PS_SND_HWM)),
      psRcvHwm(read(properties, PS_RCV_HWM)),
      psDisableTypeHashCheck(read(properties, PS_DISABLE_TYPE_HASH_CHECK)) {}

}  // namespace quib
}  // namespace tavo
