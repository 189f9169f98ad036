/*
 * Converts node ids to and from their text form, such as ns=2;i=1001, and provides the comparison
 * and hash that let them serve as keys. Parsing splits off the namespace, then picks the kind by
 * the letter before the equals sign and hands the rest to a helper for numbers, GUIDs or base64.
 * The bytes field holds both string and opaque ids, so kind decides how it is read. Malformed text
 * throws std::invalid_argument.
 */
#include <quib/opcua/ua/Types.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::string& bytes) {
  std::string out;
  std::size_t i = 0;
  // Whole groups of three bytes become four characters; `i` stops at the one or two bytes left
  // over, if there are some.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], BASE64[(v >> 6) & 63], BASE64[v & 63]};
  }
  // One byte left gives two characters and two pads, two bytes give three and one pad: "M" becomes
  // "TQ==", "Ma" becomes "TWE=".
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {BASE64[v >> 18], BASE64[(v >> 12) & 63], BASE64[(v >> 6) & 63], '='};
  }
  return out;
}

// Collects six bits per character and emits a byte as soon as eight are there. For "TWE=", T and W
// give 12 bits, of which the top 8 are 'M'; E brings the remaining 4 to 10, which gives 'a', and
// the last 2 bits are dropped.
std::string base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) {
    throw std::invalid_argument("invalid base64 text \"" + text + "\"");
  }
  std::string out;
  unsigned value = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Padding counts in the last two positions; elsewhere '=' falls through to the lookup, which
    // does not find it, and throws.
    if (c == '=' && i + 2 >= text.size()) {
      ++padding;
      continue;
    }
    // strchr would match the terminator of BASE64 for a '\0', so that is ruled out first. A
    // character after padding is refused as well, as in "TQ=x".
    const char* at = c == '\0' || padding > 0 ? nullptr : std::strchr(BASE64, c);
    if (at == nullptr) {
      throw std::invalid_argument("invalid base64 text \"" + text + "\"");
    }
    value = (value << 6) | static_cast<unsigned>(at - BASE64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

unsigned long parseUnsigned(const std::string& text, unsigned long max, const std::string& whole) {
  // The digit check comes first because stoul would accept leading spaces and signs. Ten digits
  // are enough for the largest UInt32, 4294967295.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("invalid node id \"" + whole + "\"");
  }
  const unsigned long value = std::stoul(text);
  // The range depends on the caller: 65536 is refused as a namespace, where max is 0xFFFF, but is
  // fine as a numeric id.
  if (value > max) {
    throw std::invalid_argument("invalid node id \"" + whole + "\"");
  }
  return value;
}

Guid parseGuid(const std::string& text, const std::string& whole) {
  static const std::size_t dashes[] = {8, 13, 18, 23};
  if (text.size() != 36) {
    throw std::invalid_argument("invalid node id \"" + whole + "\"");
  }
  std::string hex;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3];
    // A dash must stand at exactly the four listed positions and a hex digit at each other one, so
    // `hex` ends up with 32 digits.
    if (dash != (text[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(text[i])))) {
      throw std::invalid_argument("invalid node id \"" + whole + "\"");
    }
    if (!dash) {
      hex += text[i];
    }
  }
  auto field = [&](std::size_t at, std::size_t digits) { return std::stoul(hex.substr(at, digits), nullptr, 16); };
  Guid g;
  g.data1 = static_cast<std::uint32_t>(field(0, 8));
  g.data2 = static_cast<std::uint16_t>(field(8, 4));
  g.data3 = static_cast<std::uint16_t>(field(12, 4));
  for (std::size_t i = 0; i < 8; ++i) {
    // data4 takes digits 16 to 31, two per byte, in the order of the text.
    g.data4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
  }
  return g;
}

std::string guidText(const Guid& g) {
  // 32 digits, 4 dashes and the terminator make 37. Letters come out in upper case, even if the
  // parsed text had lower case.
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

}  // namespace

// Does not set kind, so it relies on a new NodeId being Numeric, as the 'i' case of parse does.
NodeId NodeId::numericId(std::uint16_t ns, std::uint32_t id) {
  NodeId n;
  n.namespaceIndex = ns;
  n.numeric = id;
  return n;
}

NodeId NodeId::stringId(std::uint16_t ns, std::string text) {
  NodeId n;
  n.namespaceIndex = ns;
  n.kind = Kind::String;
  n.bytes = std::move(text);
  return n;
}

NodeId NodeId::parse(const std::string& text) {
  std::string rest = text;
  NodeId id;
  if (rest.compare(0, 3, "ns=") == 0) {
    // The first semicolon ends the namespace; later ones belong to the value, so ns=2;s=a;b is the
    // string id "a;b".
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      throw std::invalid_argument("invalid node id \"" + text + "\"");
    }
    id.namespaceIndex = static_cast<std::uint16_t>(parseUnsigned(rest.substr(3, semicolon - 3), 0xFFFF, text));
    rest = rest.substr(semicolon + 1);
  }
  // An empty value gets past this check: "s=" is an empty string id, while "i=" is refused by
  // parseUnsigned.
  if (rest.size() < 2 || rest[1] != '=') {
    throw std::invalid_argument("invalid node id \"" + text + "\"");
  }
  const std::string value = rest.substr(2);
  switch (rest[0]) {
    case 'i':
      id.numeric = static_cast<std::uint32_t>(parseUnsigned(value, 0xFFFFFFFFul, text));
      break;
    case 's':
      id.kind = Kind::String;
      id.bytes = value;
      break;
    case 'g':
      id.kind = Kind::Guid;
      id.guid = parseGuid(value, text);
      break;
    case 'b':
      id.kind = Kind::Opaque;
      id.bytes = base64Decode(value);
      break;
    default:
      throw std::invalid_argument("invalid node id \"" + text + "\"");
  }
  return id;
}

std::string NodeId::toString() const {
  // Namespace 0 is left out, and parse accepts an id without the prefix.
  std::string text = namespaceIndex == 0 ? std::string() : "ns=" + std::to_string(namespaceIndex) + ";";
  switch (kind) {
    case Kind::Numeric:
      return text + "i=" + std::to_string(numeric);
    case Kind::String:
      return text + "s=" + bytes;
    case Kind::Guid:
      return text + "g=" + guidText(guid);
    case Kind::Opaque:
      return text + "b=" + base64Encode(bytes);
  }
  return text;
}

bool NodeId::isNull() const { return namespaceIndex == 0 && kind == Kind::Numeric && numeric == 0; }

bool NodeId::operator==(const NodeId& other) const {
  // Kind has to match first, because string and opaque ids would otherwise compare equal on the
  // same bytes.
  if (namespaceIndex != other.namespaceIndex || kind != other.kind) {
    return false;
  }
  switch (kind) {
    case Kind::Numeric:
      return numeric == other.numeric;
    case Kind::Guid:
      return guid == other.guid;
    default:
      return bytes == other.bytes;
  }
}

// Uses just fields that operator== compares, so equal ids hash alike. GUIDs that share data1
// collide and are told apart by operator==; a new field in the hash must be part of the comparison
// too.
std::size_t NodeIdHash::operator()(const NodeId& id) const {
  std::size_t h = std::hash<std::uint32_t>()(id.namespaceIndex * 4u + static_cast<unsigned>(id.kind));
  switch (id.kind) {
    case NodeId::Kind::Numeric:
      return h ^ (std::hash<std::uint32_t>()(id.numeric) << 1);
    case NodeId::Kind::Guid:
      return h ^ (std::hash<std::uint32_t>()(id.guid.data1) << 1);
    default:
      return h ^ (std::hash<std::string>()(id.bytes) << 1);
  }
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
