#include "vyx/IniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "vyx/ConfigurationKeys.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

// Characters of a line quoted in a problem, at most.
const size_t QUOTED_LINE_LENGTH = 80;
// What some editors write before the first line of a UTF-8 file.
const char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
const char* const BLANKS = " \t\n\v\f\r";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// A line that is no INI, or a key or section given twice.
struct LineProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file's lines into `file.tree` and `file.entries`.
class IniReader {
 public:
  explicit IniReader(IniFile& into) : file(into) {}

  void Line(const std::string& text, unsigned long number) {
    const std::string line = Trimmed(text);
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line[0] == '[') {
      Section(line, number);
    } else {
      Key(line, number);
    }
  }

  void End() { DropEmptySection(); }

 private:
  void Section(const std::string& line, unsigned long number) {
    DropEmptySection();
    const size_t end = line.find(']');
    if (end == std::string::npos) throw LineProblem("unmatched '['");
    const std::string name = Trimmed(line.substr(1, end - 1));
    if (file.tree.find(name) != file.tree.not_found()) throw LineProblem("duplicate section name");
    section = &file.tree.push_back({name, boost::property_tree::ptree()})->second;
    section_name = name;
    file.entries.push_back({number, name, ""});
  }

  void Key(const std::string& line, unsigned long number) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) throw LineProblem("'=' character not found in line");
    if (equals == 0) throw LineProblem("key expected");
    const std::string key = Trimmed(line.substr(0, equals));
    boost::property_tree::ptree& container = section != nullptr ? *section : file.tree;
    if (container.find(key) != container.not_found()) throw LineProblem("duplicate key name");
    container.push_back({key, boost::property_tree::ptree(Trimmed(line.substr(equals + 1)))});
    file.entries.push_back({number, section_name, key});
  }

  // A section without keys holds nothing: its name may come again.
  void DropEmptySection() {
    if (section != nullptr && section->empty()) file.tree.pop_back();
    section = nullptr;
  }

  IniFile& file;
  boost::property_tree::ptree* section = nullptr;  // the last section, while keys may follow
  std::string section_name;                        // "" above the first section
};

// A line as a problem quotes it: without its line end, shortened.
std::string Quoted(std::string line) {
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
  IniReader ini(file);
  std::string line;
  unsigned long number = 0;
  try {
    while (stream.good()) {
      ++number;
      std::getline(stream, line);
      if (!stream.good() && !stream.eof()) throw LineProblem("read error");
      if (number == 1 && line.compare(0, sizeof UTF8_BYTE_ORDER_MARK - 1, UTF8_BYTE_ORDER_MARK) == 0) {
        line.erase(0, sizeof UTF8_BYTE_ORDER_MARK - 1);
      }
      ini.Line(line, number);
    }
    ini.End();
  } catch (const LineProblem& problem) {
    file.state = IniFile::State::REFUSED;
    file.tree.clear();
    file.entries.clear();
    file.problem = path + " line " + std::to_string(number) + " (" + Quoted(line) + "): " + problem.what();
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
