/*
 * Front of the information maps that hands each request to one file-based access object, which
 * gets the logger as well. A tree returned by a look-up still belongs to the store behind it, so
 * callers must not delete it.
 */
#include "vyx/InformationMaps.h"

#include "vyx/InformationMapsAccessFiles.h"

namespace vyx {

InformationMaps::InformationMaps() : logger(nullptr), map_access(new InformationMapsAccessFiles) {}

InformationMaps::~InformationMaps() = default;

void InformationMaps::set_logger(VyxLogger* in_logger) {
  logger = in_logger;
  if (map_access) map_access->set_logger(in_logger);
}

void InformationMaps::LoadInformationMaps(std::string info_map_source) {
  if (map_access) map_access->LoadInformationMaps(info_map_source);
}

std::list<std::string> InformationMaps::get_InformationMaps() {
  return map_access ? map_access->get_InformationMaps() : std::list<std::string>();
}

boost::property_tree::ptree* InformationMaps::get_InformationMap(std::string identification) {
  return map_access ? map_access->get_InformationMap(identification) : nullptr;
}

}  // namespace vyx
