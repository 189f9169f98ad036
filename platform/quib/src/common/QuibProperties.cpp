/*
 * Turns property text into a bool, signed, unsigned or floating value, with the overload chosen by
 * the type of the output argument. The numeric overloads check the opening characters with
 * looksNumeric, then demand that the C conversion consumes the whole text without a range error.
 * On a false result the output is left untouched; throwInvalidProperty raises the error for
 * callers that want one.
 */
#include <quib/QuibProperties.h>

#include <algorithm>
#include <cctype>

namespace tavo {
namespace quib {
namespace detail {
namespace {

std::string lowerCase(std::string text) {
  // tolower is undefined for negative char values, hence the unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A number starts with a digit (or '-' followed by one, when signed) and has no blanks.
bool looksNumeric(const std::string& text, bool allowMinus) {
  if (text.empty()) return false;
  const std::size_t first = (allowMinus && text[0] == '-') ? 1 : 0;
  return first < text.size() && std::isdigit(static_cast<unsigned char>(text[first]));
}

}  // namespace

bool parsePropertyValue(const std::string& text, bool& value) {
  const std::string word = lowerCase(text);
  if (word == "true" || word == "yes" || word == "on" || word == "1") {
    value = true;
    return true;
  }
  if (word == "false" || word == "no" || word == "off" || word == "0") {
    value = false;
    return true;
  }
  return false;
}

bool parsePropertyValue(const std::string& text, long long& value) {
  if (!looksNumeric(text, true)) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // The end check refuses trailing text: "12ms" stops at 'm', two characters in, and fails.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  value = parsed;
  return true;
}

bool parsePropertyValue(const std::string& text, unsigned long long& value) {
  // strtoull would accept "-1" and wrap it to a huge number, so a minus is refused beforehand.
  if (!looksNumeric(text, false)) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  value = parsed;
  return true;
}

bool parsePropertyValue(const std::string& text, double& value) {
  // ".5" passes the second test, which looks at the text after the point; "-.5" has no digit right
  // after the minus and is refused.
  if (!looksNumeric(text, true) && !(text.size() > 1 && text[0] == '.' && looksNumeric(text.substr(1), false))) {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

void throwInvalidProperty(const std::string& key, const std::string& value) {
  throw std::runtime_error("invalid value for QUIB property \"" + key + "\": " + value);
}

}  // namespace detail
}  // namespace quib
}  // namespace tavo
