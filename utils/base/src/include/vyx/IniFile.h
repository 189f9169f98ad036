#ifndef VYX_INI_FILE_H
#define VYX_INI_FILE_H

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyx {

class VyxLogger;

// Reading of the INI configuration files ("databroker.ini", "datatransferlib.ini", ...). The
// readers decide what a file that is missing or refused means for them.

// A configuration file as read: its keys, or why there are none.
struct IniFile {
  enum class State {
    READ,     // parsed: `tree` holds its keys
    MISSING,  // no file at the path
    REFUSED,  // not readable, a line that is no INI, or a key or section given twice
  };
  // A section header or a key as the file gives it.
  struct Entry {
    unsigned long line = 0;  // from 1
    std::string section;     // "" above the first section
    std::string key;         // "" for the section's header

    bool operator==(const Entry& other) const {
      return line == other.line && section == other.section && key == other.key;
    }
  };

  State state = State::MISSING;
  std::string path;
  // READ: the keys of each section ("<section>.<key>"), those above the first section at the
  // top; a section without keys is left out.
  boost::property_tree::ptree tree;
  // READ: every section header and key, in the order of the file.
  std::vector<Entry> entries;
  // MISSING and REFUSED: what is wrong, naming the file and, for a line, its number and text:
  // "<path> line 3 (waiting_time 3000): '=' character not found in line".
  std::string problem;
};

// Reads the INI file at `path` for `reader` (the class name in the debug line
// "<reader>: config file: <path>"); logs nothing else. A line holds a section header
// ("[name]"), a key ("name = value"; both trimmed), a comment (from ';' or '#') or nothing; a
// UTF-8 byte-order mark before the first line is skipped. A key or section given twice is
// refused.
IniFile ReadIniFile(VyxLogger* logger, const std::string& reader, const std::string& path);

// The whole number of a key ("<section>.<name>") of a file: none when the file lacks the key.
struct IniNumber {
  std::optional<int32_t> value;
  // Why the key's text cannot be used, naming the file, the key and the text; empty otherwise.
  std::string error;
};
// Text that is not entirely a whole number in the 32-bit range is an error:
// "<path>: reply_time = \"abc\" is not a whole number".
IniNumber IniWholeNumber(const IniFile& file, const std::string& key);

}  // namespace vyx

#endif
