/*
 * Fills 16 bytes from getrandom, overwrites six bits with the version and variant, and prints the
 * rest as random hex digits.
 */
#include "VyxUuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace vyx {

std::string NewUuid() {
  uint8_t bytes[16];
  size_t filled = 0;
  // A call may deliver fewer bytes than asked or be interrupted by a signal, so each round
  // continues behind the bytes already filled.
  while (filled < sizeof(bytes)) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof(bytes) - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for the subscriber uuid");
    }
    filled += static_cast<size_t>(got);
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Keeps the low six bits: 0xff becomes 0xbf.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* const HEX = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < sizeof(bytes); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(HEX[bytes[i] >> 4]);
    text.push_back(HEX[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace vyx
