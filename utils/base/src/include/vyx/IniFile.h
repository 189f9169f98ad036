#ifndef VYX_INI_FILE_H
#define VYX_INI_FILE_H

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vyx {

class VyxLogger;

// Reading of the INI configuration files ("databroker.ini", "datatransferlib.ini", ...).

// How a failed read is reported.
enum class IniFailureReport {
  // A file that is missing or no INI: "Error parsing ini file. Using default values!"; any other
  // failure as an exception (below).
  PARSE_ERROR_APART,
  // Every failure: "EXCEPTION: <what>", "thrown in <reader>: ReadIni()", "Using default values!".
  ALL_AS_EXCEPTION,
};

// Reads the INI file at `path` for `reader` (the class name in the messages), after the debug
// line "<reader>: config file: <path>". The parsed file, or nothing with the warnings of
// `report`; the caller then keeps its defaults.
std::optional<boost::property_tree::ptree> ReadIniFile(VyxLogger* logger, const std::string& reader,
                                                       const std::string& path,
                                                       IniFailureReport report = IniFailureReport::PARSE_ERROR_APART);

// The key's value when it is present and entirely a whole number in the 32-bit range.
std::optional<int32_t> IniWholeNumber(const boost::property_tree::ptree& tree, const std::string& key);

}  // namespace vyx

#endif
