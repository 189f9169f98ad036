/*
 * Answers listing and look-up from the store of loaded trees, which is empty until a loader has
 * filled it. The logger is null until set_logger is called.
 */
#include "vyx/InformationMapsAccess.h"

namespace vyx {

InformationMapsAccess::InformationMapsAccess() : logger(nullptr) {}

InformationMapsAccess::~InformationMapsAccess() = default;

void InformationMapsAccess::set_logger(VyxLogger* in_logger) { logger = in_logger; }

std::list<std::string> InformationMapsAccess::get_InformationMaps() { return informationMaps.names(); }

boost::property_tree::ptree* InformationMapsAccess::get_InformationMap(std::string identification) {
  return informationMaps.find(identification);
}

}  // namespace vyx
