/*
 * Converts test bytes to and from readable hex text, and wraps a byte vector in a shared pointer
 * to constant data.
 */
#ifndef QUIB_OPCUA_TESTS_HEX_BYTES_H
#define QUIB_OPCUA_TESTS_HEX_BYTES_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// "03 01 00" -> {0x03, 0x01, 0x00}; spaces ignored.
inline std::vector<std::uint8_t> hexBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ') {
      digits += c;
    }
  }
  // Takes two digits at a time, so a single digit left at the end is dropped: "03 0" gives {0x03}.
  // stoul throws if a pair does not begin with a hex digit.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string hexText(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Room for a blank, two digits and the closing zero.
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += digits;
  }
  return text;
}

inline std::shared_ptr<const std::vector<std::uint8_t>> shared(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
