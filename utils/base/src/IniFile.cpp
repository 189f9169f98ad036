#include "vyx/IniFile.h"

#include <boost/property_tree/ini_parser.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "vyx/ConfigurationKeys.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

// Characters of a line quoted in a problem, at most.
const size_t QUOTED_LINE_LENGTH = 80;

// The text of line `number` (from 1) of the file, shortened; empty when there is none.
std::string LineOf(const std::string& path, unsigned long number) {
  std::ifstream stream(path);
  std::string line;
  for (unsigned long at = 1; at <= number; ++at) {
    if (!std::getline(stream, line)) return "";
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > QUOTED_LINE_LENGTH) line = line.substr(0, QUOTED_LINE_LENGTH) + "...";
  return line;
}

}  // namespace

IniFile ReadIniFile(VyxLogger* logger, const std::string& reader, const std::string& path) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, reader + ": config file: " + path);
  IniFile file;
  file.path = path;
  std::ifstream stream(path);
  if (!stream) {
    const int error = errno;
    file.state = error == ENOENT ? IniFile::State::MISSING : IniFile::State::REFUSED;
    file.problem = path + ": " + std::strerror(error);
    return file;
  }
  try {
    boost::property_tree::ini_parser::read_ini(stream, file.tree);
  } catch (const boost::property_tree::ini_parser_error& e) {
    file.state = IniFile::State::REFUSED;
    file.tree.clear();
    file.problem = path + " line " + std::to_string(e.line()) + " (" + LineOf(path, e.line()) + "): " + e.message();
    return file;
  }
  file.state = IniFile::State::READ;
  return file;
}

IniNumber IniWholeNumber(const IniFile& file, const std::string& key) {
  IniNumber number;
  const auto text = file.tree.get_optional<std::string>(key);
  if (!text) return number;
  // The translator refuses text that is not entirely a number in range.
  const auto value = file.tree.get_optional<int32_t>(key);
  if (value) {
    number.value = *value;
  } else {
    number.error = SettingText(file.path, key, "\"" + *text + "\"") + " is not a whole number";
  }
  return number;
}

}  // namespace vyx
