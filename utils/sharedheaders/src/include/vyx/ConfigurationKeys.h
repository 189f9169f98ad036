#ifndef VYX_CONFIGURATION_KEYS_H
#define VYX_CONFIGURATION_KEYS_H

#include <cstdint>
#include <string>

namespace vyx {

// A key of a configuration file and the whole numbers it takes.
struct ConfigurationKey {
  const char* file;  // "databroker.ini" or "datatransferlib.ini"
  const char* path;  // "<section>.<key>", as read
  int32_t minimum;
  int32_t maximum;
  int32_t default_value;
  const char* unit;  // "s", "ms", or "" for a port
};

// The one table of the keys of "databroker.ini" and "datatransferlib.ini"; the README shows it.
// A timing value below its minimum is reset to its default with the reader's warning; a value
// above its maximum, or a port outside its range, is refused when the program starts.
namespace configuration {
inline constexpr ConfigurationKey SHM_TIMEOUT{"databroker.ini", "databroker.shm_timeout", 2, 86400, 10, "s"};
inline constexpr ConfigurationKey WAITING_TIME{"databroker.ini", "databroker.waiting_time", 1000, 30000, 1000, "ms"};
inline constexpr ConfigurationKey BROKER_REPLY_TIME{"databroker.ini", "databroker.reply_time", 2, 3600, 6, "s"};
inline constexpr ConfigurationKey HEARTBEAT_INTERVAL{
    "databroker.ini", "databroker.heartbeat_interval", 0, 3600, 1, "s"};
inline constexpr ConfigurationKey HEARTBEAT_TIMEOUT{"databroker.ini", "databroker.heartbeat_timeout", 3, 3600, 10, "s"};
inline constexpr ConfigurationKey MIN_PORT{"databroker.ini", "databroker.min_port", 1, 65535, 5100, ""};
inline constexpr ConfigurationKey MAX_PORT{"databroker.ini", "databroker.max_port", 1, 65535, 5500, ""};
inline constexpr ConfigurationKey TRANSFER_REPLY_TIME{
    "datatransferlib.ini", "datatransferlib.reply_time", 2, 3600, 6, "s"};
inline constexpr ConfigurationKey MAX_AGE_DATA_SAMPLE{
    "datatransferlib.ini", "datatransferlib.max_age_data_sample", 2000, 86400000, 10000, "ms"};

inline constexpr const ConfigurationKey* ALL[] = {&SHM_TIMEOUT,        &WAITING_TIME,        &BROKER_REPLY_TIME,
                                                  &HEARTBEAT_INTERVAL, &HEARTBEAT_TIMEOUT,   &MIN_PORT,
                                                  &MAX_PORT,           &TRANSFER_REPLY_TIME, &MAX_AGE_DATA_SAMPLE};
}  // namespace configuration

// The key's name within its section: "databroker.reply_time" gives "reply_time".
inline std::string KeyName(const std::string& path) {
  const auto dot = path.find('.');
  return dot == std::string::npos ? path : path.substr(dot + 1);
}

// A setting as its file writes it, `value` as given: "reply_time = 10"; with the file,
// "/etc/vyx/databroker.ini: reply_time = 10".
inline std::string SettingText(const std::string& path, const std::string& value) {
  return KeyName(path) + " = " + value;
}
inline std::string SettingText(const std::string& file, const std::string& path, const std::string& value) {
  return file + ": " + SettingText(path, value);
}

// A value of the key with its unit: "30000 ms", "5100" (a port).
inline std::string WithUnit(int32_t value, const ConfigurationKey& key) {
  return std::to_string(value) + (key.unit[0] != '\0' ? std::string(" ") + key.unit : std::string());
}

namespace configuration_detail {
// "<file>: <key> = <value> is ".
inline std::string Subject(const std::string& file, const ConfigurationKey& key, int32_t value) {
  return SettingText(file, key.path, std::to_string(value)) + " is ";
}
}  // namespace configuration_detail

// Empty when `value` is at most the key's maximum; otherwise the error that refuses it, naming
// the file it was read from, e.g.
// "/etc/vyx/databroker.ini: waiting_time = 40000 is above its maximum of 30000 ms".
inline std::string AboveMaximum(const std::string& file, const ConfigurationKey& key, int32_t value) {
  if (value <= key.maximum) return "";
  return configuration_detail::Subject(file, key, value) + "above its maximum of " + WithUnit(key.maximum, key);
}

// The same for a value outside the key's whole range ("... is outside its range 1 to 65535").
inline std::string OutsideRange(const std::string& file, const ConfigurationKey& key, int32_t value) {
  if (value >= key.minimum && value <= key.maximum) return "";
  return configuration_detail::Subject(file, key, value) + "outside its range " + std::to_string(key.minimum) + " to " +
         WithUnit(key.maximum, key);
}

}  // namespace vyx

#endif
