#include "vyx/IniFile.h"

#include <boost/property_tree/ini_parser.hpp>

#include "vyx/CaughtException.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

const char* const USING_DEFAULTS = "Using default values!";

void LogFailure(VyxLogger* logger, const std::string& reader, const std::exception& e) {
  LogCaughtException(logger, VyxLogger::VYX_WARN, e, reader + ": ReadIni()");
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, USING_DEFAULTS);
}

}  // namespace

std::optional<boost::property_tree::ptree> ReadIniFile(VyxLogger* logger, const std::string& reader,
                                                       const std::string& path, IniFailureReport report) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, reader + ": config file: " + path);
  boost::property_tree::ptree tree;
  try {
    boost::property_tree::ini_parser::read_ini(path, tree);
  } catch (const boost::property_tree::ini_parser_error& e) {
    if (report == IniFailureReport::ALL_AS_EXCEPTION) {
      LogFailure(logger, reader, e);
    } else {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, std::string("Error parsing ini file. ") + USING_DEFAULTS);
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    LogFailure(logger, reader, e);
    return std::nullopt;
  }
  return tree;
}

std::optional<int32_t> IniWholeNumber(const boost::property_tree::ptree& tree, const std::string& key) {
  // The translator refuses text that is not entirely a number in range.
  const auto value = tree.get_optional<int32_t>(key);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace vyx
