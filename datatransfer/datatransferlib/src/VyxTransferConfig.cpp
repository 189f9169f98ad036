#include "VyxTransferConfig.h"

#include <boost/property_tree/ini_parser.hpp>

#include "vyx/VyxLogger.h"

namespace vyx {

bool ReadTransferConfig(VyxLogger* logger, const std::string& class_name, const std::string& path,
                        boost::property_tree::ptree& tree) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, class_name + ": config file: " + path);
  boost::property_tree::ptree parsed;
  try {
    boost::property_tree::ini_parser::read_ini(path, parsed);
  } catch (const boost::property_tree::ini_parser_error&) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Error parsing ini file. Using default values!");
    return false;
  } catch (const std::exception& e) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, std::string("EXCEPTION: ") + e.what());
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "thrown in " + class_name + ": ReadIni()");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Using default values!");
    return false;
  }
  tree.swap(parsed);
  return true;
}

void ReadWholeNumber(const boost::property_tree::ptree& tree, const std::string& key,
                     int32_t& value) {
  // The translator refuses text that is not entirely a number in range.
  const auto read = tree.get_optional<int32_t>(key);
  if (read) value = *read;
}

void ApplyMinimum(VyxLogger* logger, int32_t& value, int32_t minimum, int32_t fallback,
                  const std::string& warning) {
  if (value >= minimum) return;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, warning);
  value = fallback;
}

}  // namespace vyx
