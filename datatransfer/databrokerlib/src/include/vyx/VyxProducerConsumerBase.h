#ifndef VYX_PRODUCER_CONSUMER_BASE_H
#define VYX_PRODUCER_CONSUMER_BASE_H

#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>

#include "vyx/ConfigurationKeys.h"

namespace vyx {

class VyxLogger;

// No port of the range is free for a topic ("VyxProducerConsumerBase: No free port between
// <min> and <max>").
class NoFreePortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Common base of a stream's producer and consumer: reads the port range of the broker's
// topics from "databroker.ini" and finds free ports in it.
class VyxProducerConsumerBase {
 public:
  // The same values as the interface's NotificationType.
  enum NotificationType { NEW_DATA = 0, PUB_REG = 1, PUB_UNREG = 2, SHM_DEL = 3 };

  explicit VyxProducerConsumerBase(VyxLogger* vyx_logger);
  virtual ~VyxProducerConsumerBase();
  VyxProducerConsumerBase(const VyxProducerConsumerBase&) = delete;
  VyxProducerConsumerBase& operator=(const VyxProducerConsumerBase&) = delete;

  virtual void Notify(NotificationType type) = 0;

  // The lowest port of the range that no socket of this host uses, or -1.
  int32_t GetFreePort() const;
  // The same, skipping the ports in `excluded` as well.
  int32_t GetFreePort(const std::set<int>& excluded) const;

  int32_t get_min_port() const { return min_port; }
  int32_t get_max_port() const { return max_port; }

  // The topics' port range from the configuration folder's "databroker.ini": the defaults when
  // there is no such file or the range is narrower than MIN_RANGE (with warnings); throws
  // std::runtime_error, naming the file, for a file that is refused, a missing or non-integer
  // key and a port outside 1 to 65535.
  struct PortRange {
    int32_t min_port;
    int32_t max_port;
  };
  static PortRange ReadPortRange(VyxLogger* logger);

 protected:
  void Init(VyxLogger* vyx_logger);
  void LoadDefaults();
  void ReadIni();
  void PrintConfigValues();

  // Opens a topic on a free port of the range: `open(port)` answers whether the topic could
  // be opened there (a port found free may have been taken since, by this or another process).
  // Returns the port; throws NoFreePortError when the range has no free port left.
  int32_t OpenOnFreePort(const std::function<bool(int32_t)>& open) const;

  int32_t min_port = MIN_PORT_DEFAULT;
  int32_t max_port = MAX_PORT_DEFAULT;
  VyxLogger* logger = nullptr;

  static const int32_t MIN_PORT_DEFAULT = configuration::MIN_PORT.default_value;
  static const int32_t MAX_PORT_DEFAULT = configuration::MAX_PORT.default_value;
  static const int32_t MIN_RANGE = 3;
  static const int32_t LINE_LENGTH = 256;
  // Ports tried per topic before the opening is given up.
  static const int32_t MAX_OPEN_ATTEMPTS = 16;
};

}  // namespace vyx

#endif
