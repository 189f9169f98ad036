#ifndef VYX_BROKER_CONFIG_H
#define VYX_BROKER_CONFIG_H

namespace vyx {

// The broker's configuration file in the configuration folder (ConfigurationFolder.h).
const char* const BROKER_CONFIG_FILE = "databroker.ini";

}  // namespace vyx

#endif
