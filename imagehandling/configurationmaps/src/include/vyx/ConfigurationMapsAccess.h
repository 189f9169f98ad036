#ifndef VYX_CONFIGURATION_MAPS_ACCESS_H
#define VYX_CONFIGURATION_MAPS_ACCESS_H

#include <hux/hux_image.h>

#include <list>
#include <string>

#include "vyx/HuxHandles.h"
#include "vyx/MapStore.h"

namespace vyx {

class VyxLogger;

// Store of configuration maps (FITS images whose pixels index a 1-D array), by map name. The
// store owns its images; a map replaced by a newer one of the same name stays valid until the
// store is destroyed, because callers may still hold it.
class ConfigurationMapsAccess {
 public:
  ConfigurationMapsAccess();
  virtual ~ConfigurationMapsAccess();
  ConfigurationMapsAccess(const ConfigurationMapsAccess&) = delete;
  ConfigurationMapsAccess& operator=(const ConfigurationMapsAccess&) = delete;

  virtual void set_logger(VyxLogger* in_logger);
  // Names of all stored maps, in no particular order.
  virtual std::list<std::string> get_ConfigurationMaps();
  // The stored map of that name (compared exactly), or null.
  virtual hux_image* get_ConfigurationMap(std::string identification);
  virtual void LoadConfigurationMaps(std::string config_map_source) = 0;

 protected:
  using ImageStore = MapStore<hux_image, HuxDeleter>;

  VyxLogger* logger;
  ImageStore configurationMaps;
};

}  // namespace vyx

#endif
