/*
 * Makes strings fit for one log line: control characters become escapes such as \x1b, and
 * LoggableText also cuts long input and notes its full size.
 */
#include "vyx/LoggableText.h"

namespace vyx {

namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes from 0x80 up do not count as control characters, so UTF-8 text stays readable.
bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A control character as its escape; a backslash as two when escape_backslash.
void appendEscaped(unsigned char byte, bool escape_backslash, std::string* out) {
  static const char digits[] = "0123456789abcdef";
  switch (byte) {
    case '\\':
      *out += escape_backslash ? "\\\\" : "\\";
      return;
    case '\n':
      *out += "\\n";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\t':
      *out += "\\t";
      return;
    default:
      break;
  }
  if (isControl(byte)) {
    *out += "\\x";
    *out += digits[byte >> 4];
    *out += digits[byte & 0x0F];
    return;
  }
  *out += static_cast<char>(byte);
}

}  // namespace

std::string LoggableText(const std::string& text, std::size_t max_bytes) {
  std::size_t kept = text.size();
  if (kept > max_bytes) {
    // kept is now the index of the first byte to drop. For "aé" (61 C3 A9) and a limit of 2 it
    // points at A9, steps back to C3 and leaves "a...[3 bytes]".
    kept = max_bytes;
    // A character of several bytes is kept whole or not at all.
    while (kept > 0 && isContinuationByte(static_cast<unsigned char>(text[kept]))) --kept;
  }
  std::string out;
  out.reserve(kept + 16);
  for (std::size_t i = 0; i < kept; ++i) appendEscaped(static_cast<unsigned char>(text[i]), true, &out);
  if (kept < text.size()) out += "...[" + std::to_string(text.size()) + " bytes]";
  return out;
}

// Backslashes stay single, so unlike with LoggableText the result cannot tell a newline from a
// typed "\n".
std::string OneLineText(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && !isControl(static_cast<unsigned char>(text[first]))) ++first;
  if (first == text.size()) return text;
  std::string out(text, 0, first);
  for (std::size_t i = first; i < text.size(); ++i) appendEscaped(static_cast<unsigned char>(text[i]), false, &out);
  return out;
}

std::string LoggableTexts(const std::vector<std::string>& texts, std::size_t max_texts, std::size_t max_bytes) {
  std::string out;
  for (std::size_t i = 0; i < texts.size() && i < max_texts; ++i) {
    if (!out.empty()) out += ' ';
    out += LoggableText(texts[i], max_bytes);
  }
  // Five texts with max_texts 3 give three texts and then " ...[5 texts]".
  if (texts.size() > max_texts) out += " ...[" + std::to_string(texts.size()) + " texts]";
  return out;
}

}  // namespace vyx
