/*
 * Checks what an INI file holds against the table of known keys. ReadConfigurationValue takes one
 * number and refuses it above its maximum; FindUnusedSettings walks the file's entries in order
 * and reports what the table does not list for that kind of file. It picks the keys with KeysOf
 * once and compares sections and names with them, so a key added to the table is recognised
 * without a change here.
 */
#include "vyx/ConfigurationValue.h"

#include <algorithm>
#include <iterator>

namespace vyx {

namespace {

// The keys of the table for the configuration file `kind`.
std::vector<const ConfigurationKey*> KeysOf(const std::string& kind) {
  std::vector<const ConfigurationKey*> keys;
  std::copy_if(std::begin(configuration::ALL), std::end(configuration::ALL), std::back_inserter(keys),
               [&](const ConfigurationKey* key) { return kind == key->file; });
  return keys;
}

// "<section>" of a key's path "<section>.<key>".
std::string SectionOf(const ConfigurationKey& key) {
  // A path without a dot is its own section, since substr then takes all of it.
  const std::string path = key.path;
  return path.substr(0, path.find('.'));
}

// "[databroker]", or "[a] or [b]" for a file read in two sections.
std::string SectionsText(const std::vector<const ConfigurationKey*>& keys) {
  std::vector<std::string> sections;
  for (const ConfigurationKey* key : keys) {
    const std::string section = "[" + SectionOf(*key) + "]";
    // Names a section once, however many keys it has, in the order of the table.
    if (std::find(sections.begin(), sections.end(), section) == sections.end()) sections.push_back(section);
  }
  std::string text;
  for (const std::string& section : sections) text += (text.empty() ? "" : " or ") + section;
  return text;
}

}  // namespace

IniNumber ReadConfigurationValue(const IniFile& file, const ConfigurationKey& key) {
  IniNumber number = IniWholeNumber(file, key.path);
  // Either the key is missing, with no error, or its text was refused, with the error already set.
  if (!number.value) return number;
  number.error = AboveMaximum(file.path, key, *number.value);
  // A refused value is removed, so a result never holds both a value and an error.
  if (!number.error.empty()) number.value.reset();
  return number;
}

UnusedSettings FindUnusedSettings(const IniFile& file, const std::string& kind) {
  const std::vector<const ConfigurationKey*> keys = KeysOf(kind);
  const auto setting = [&](const std::string& section, const std::string& name) {
    return std::find_if(keys.begin(), keys.end(), [&](const ConfigurationKey* key) {
             return SectionOf(*key) == section && KeyName(key->path) == name;
           }) != keys.end();
  };
  const auto read_section = [&](const std::string& section) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const ConfigurationKey* key) { return SectionOf(*key) == section; });
  };
  const std::string sections = SectionsText(keys);
  UnusedSettings unused;
  for (size_t i = 0; i < file.entries.size(); ++i) {
    const IniFile::Entry& entry = file.entries[i];
    const std::string at = file.path + " line " + std::to_string(entry.line) + ": ";
    if (entry.key.empty()) {
      // An entry without a key is a section line. The entries follow the file's order, so a key
      // right after it belongs to it, and the warnings for the section's keys then stand in for
      // one about the section.
      const bool has_keys = i + 1 < file.entries.size() && !file.entries[i + 1].key.empty();
      if (!has_keys && !read_section(entry.section)) {
        unused.warnings.push_back(at + "section [" + entry.section + "] is ignored: " + kind + " is read in " +
                                  sections + " only");
      }
    } else if (entry.section.empty()) {
      // A name the table lacks is worth a warning, but a known setting up here would have no
      // effect where its writer expects one, so it is an error. The first one found is kept.
      const auto named = std::find_if(keys.begin(), keys.end(),
                                      [&](const ConfigurationKey* key) { return KeyName(key->path) == entry.key; });
      if (named == keys.end()) {
        unused.warnings.push_back(at + entry.key + " above the first section is no setting of " + kind + "; ignored");
      } else if (unused.error.empty()) {
        unused.error = at + SettingText(entry.key, file.tree.get<std::string>(entry.key)) +
                       " stands above the first section, where it is not read: write it under [" + SectionOf(**named) +
                       "]";
      }
    } else if (!read_section(entry.section)) {
      unused.warnings.push_back(at + entry.key + " in [" + entry.section + "] is ignored: " + kind + " is read in " +
                                sections + " only");
    } else if (!setting(entry.section, entry.key)) {
      unused.warnings.push_back(at + entry.key + " in [" + entry.section + "] is no setting of " + kind + "; ignored");
    }
  }
  return unused;
}

}  // namespace vyx
