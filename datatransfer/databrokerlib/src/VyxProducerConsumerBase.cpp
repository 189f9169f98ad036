/*
 * Reads a port range from the broker's configuration during construction and finds free ports in
 * it. GetFreePort only picks a candidate from the system's socket tables, while OpenOnFreePort
 * also tries to open it and moves on when that fails. A refused configuration value leaves the
 * constructor as an exception.
 */
#include "vyx/VyxProducerConsumerBase.h"

#include <stdexcept>

#include "vyx/ConfigurationFolder.h"
#include "vyx/VyxBrokerConfig.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxUsedPorts.h"

namespace vyx {

VyxProducerConsumerBase::VyxProducerConsumerBase(VyxLogger* vyx_logger) {
  Init(vyx_logger);
  LoadDefaults();
  ReadIni();
  PrintConfigValues();
}

VyxProducerConsumerBase::~VyxProducerConsumerBase() = default;

void VyxProducerConsumerBase::Init(VyxLogger* vyx_logger) { logger = vyx_logger; }

void VyxProducerConsumerBase::LoadDefaults() {
  min_port = MIN_PORT_DEFAULT;
  max_port = MAX_PORT_DEFAULT;
}

void VyxProducerConsumerBase::ReadIni() {
  const PortRange range = ReadPortRange(logger);
  min_port = range.min_port;
  max_port = range.max_port;
}

VyxProducerConsumerBase::PortRange VyxProducerConsumerBase::ReadPortRange(VyxLogger* logger) {
  const PortRange defaults{MIN_PORT_DEFAULT, MAX_PORT_DEFAULT};
  const auto file =
      ReadBrokerConfigFile(logger, "VyxProducerConsumerBase", ConfigurationFile(logger, BROKER_CONFIG_FILE), false);
  if (!file) return defaults;
  const PortRange range{RequiredWholeNumber(*file, configuration::MIN_PORT),
                        RequiredWholeNumber(*file, configuration::MAX_PORT)};
  // Each port is checked by itself before the two are compared, so a value outside its key's
  // limits stops the start instead of falling back to the defaults.
  for (const auto& port : {std::make_pair(&configuration::MIN_PORT, range.min_port),
                           std::make_pair(&configuration::MAX_PORT, range.max_port)}) {
    const std::string refused = OutsideRange(file->path, *port.first, port.second);
    if (!refused.empty()) throw std::runtime_error(refused);
  }
  // With the minimum of 3 that the message names, 5100 to 5103 is kept and 5100 to 5102 is
  // replaced. A maximum below the minimum gives a negative difference and is replaced too.
  if (range.max_port - range.min_port < MIN_RANGE) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "difference between min_port and max_port has to be at least 3! "
                             "Reset to default values (5100 | 5500).");
    return defaults;
  }
  return range;
}

void VyxProducerConsumerBase::PrintConfigValues() {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "min port: " + std::to_string(min_port));
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "max port: " + std::to_string(max_port));
}

int32_t VyxProducerConsumerBase::GetFreePort() const { return GetFreePort({}); }

// Returns the lowest port, both ends of the range included, that is neither in use nor excluded,
// or -1. The tables are read once per call, so another process may take the port before the caller
// binds it.
int32_t VyxProducerConsumerBase::GetFreePort(const std::set<int>& excluded) const {
  const std::set<int> used = ReadUsedPorts();
  for (int32_t port = min_port; port <= max_port; ++port) {
    if (used.count(port) == 0 && excluded.count(port) == 0) return port;
  }
  return -1;
}

int32_t VyxProducerConsumerBase::OpenOnFreePort(const std::function<bool(int32_t)>& open) const {
  std::set<int> tried;
  for (int attempt = 0; attempt < MAX_OPEN_ATTEMPTS; ++attempt) {
    const int32_t port = GetFreePort(tried);
    if (port < 0) break;
    if (open(port)) return port;
    // Without this the next search could return the same port again, as a failed open need not
    // show in the socket tables.
    tried.insert(port);
  }
  const std::string message =
      "VyxProducerConsumerBase: No free port between " + std::to_string(min_port) + " and " + std::to_string(max_port);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, message);
  throw NoFreePortError(message);
}

}  // namespace vyx
