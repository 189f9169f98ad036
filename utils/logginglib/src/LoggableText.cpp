#include "vyx/LoggableText.h"

namespace vyx {

namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendEscaped(unsigned char byte, std::string* out) {
  static const char digits[] = "0123456789abcdef";
  switch (byte) {
    case '\\':
      *out += "\\\\";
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
  if (byte < 0x20 || byte == 0x7F) {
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
    kept = max_bytes;
    // A character of several bytes is kept whole or not at all.
    while (kept > 0 && isContinuationByte(static_cast<unsigned char>(text[kept]))) --kept;
  }
  std::string out;
  out.reserve(kept + 16);
  for (std::size_t i = 0; i < kept; ++i) appendEscaped(static_cast<unsigned char>(text[i]), &out);
  if (kept < text.size()) out += "...[" + std::to_string(text.size()) + " bytes]";
  return out;
}

std::string LoggableTexts(const std::vector<std::string>& texts, std::size_t max_texts, std::size_t max_bytes) {
  std::string out;
  for (std::size_t i = 0; i < texts.size() && i < max_texts; ++i) {
    if (!out.empty()) out += ' ';
    out += LoggableText(texts[i], max_bytes);
  }
  if (texts.size() > max_texts) out += " ...[" + std::to_string(texts.size()) + " texts]";
  return out;
}

}  // namespace vyx
