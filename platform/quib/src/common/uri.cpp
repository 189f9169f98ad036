/*
 * Splits URI text with uriparser and keeps the components as strings, with flags that tell whether
 * a part was present. The constructors taking text store it and call parse, which throws
 * uri_syntax_error on bad syntax; the default constructor parses nothing. authority and
 * port_number work from the stored pieces, and the path is cut from the original text rather than
 * rebuilt from uriparser's segments.
 */
#include <network/uri.hpp>

#include <uriparser/Uri.h>

#include <limits>

namespace network {
namespace {

std::string textOf(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return std::string();
  return std::string(range.first, range.afterLast);
}

// An absent component has a null first pointer, while an empty one has two equal pointers and
// counts as present.
bool present(const UriTextRangeA& range) { return range.first != nullptr; }

// Owns a parsed uriparser structure.
class ParsedUri {
 public:
  explicit ParsedUri(const std::string& text) {
    const char* errorPos = nullptr;
    if (uriParseSingleUriA(&uri_, text.c_str(), &errorPos) != URI_SUCCESS) {
      const auto offset = errorPos ? errorPos - text.c_str() : 0;
      throw uri_syntax_error("invalid URI \"" + text + "\" at position " + std::to_string(offset));
    }
  }
  ~ParsedUri() { uriFreeUriMembersA(&uri_); }
  // A copy would free the same uriparser memory twice.
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  const UriUriA& get() const { return uri_; }

 private:
  UriUriA uri_{};
};

}  // namespace

uri::uri() = default;

uri::uri(const std::string& text) : text_(text) { parse(); }

uri::uri(const char* text) : text_(text ? text : "") { parse(); }

void uri::parse() {
  // uriparser gets a C string and would stop at the NUL, while path_ is cut from the whole text.
  if (text_.find('\0') != std::string::npos) throw uri_syntax_error("invalid URI: NUL byte");
  ParsedUri parsed(text_);
  const UriUriA& u = parsed.get();
  has_scheme_ = present(u.scheme);
  scheme_ = textOf(u.scheme);
  has_user_info_ = present(u.userInfo);
  user_info_ = textOf(u.userInfo);
  has_host_ = present(u.hostText) || u.hostData.ip4 || u.hostData.ip6 || present(u.hostData.ipFuture);
  host_ = textOf(u.hostText);
  // An empty port, as in "//host:", counts as no port.
  has_port_ = present(u.portText) && u.portText.first != u.portText.afterLast;
  port_ = textOf(u.portText);
  has_query_ = present(u.query);
  query_ = textOf(u.query);
  has_fragment_ = present(u.fragment);
  fragment_ = textOf(u.fragment);
  // The path exactly as written: from the end of the authority (or scheme) to '?' or '#'.
  std::string::size_type start = 0;
  if (has_scheme_) start = scheme_.size() + 1;
  if (text_.compare(start, 2, "//") == 0) {
    start = text_.find_first_of("/?#", start + 2);
    // Nothing follows the authority, so the path comes out empty.
    if (start == std::string::npos) start = text_.size();
  }
  std::string::size_type end = text_.find_first_of("?#", start);
  if (end == std::string::npos) end = text_.size();
  path_ = text_.substr(start, end - start);
}

std::string uri::authority() const {
  if (!has_host_) return std::string();
  std::string result;
  if (has_user_info_) result += user_info_ + "@";
  // IPv6 literals keep their brackets as written.
  const std::string::size_type at = text_.find(host_);
  const bool bracketed = at != std::string::npos && at > 0 && text_[at - 1] == '[';
  result += bracketed ? "[" + host_ + "]" : host_;
  if (has_port_) result += ":" + port_;
  return result;
}

std::uint32_t uri::port_number() const {
  if (!has_port_) throw uri_syntax_error("URI \"" + text_ + "\" has no port");
  std::uint64_t value = 0;
  for (char c : port_) {
    if (c < '0' || c > '9') throw uri_syntax_error("URI \"" + text_ + "\" has an invalid port");
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing on long input; 4294967296
    // is the first number refused.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      throw uri_syntax_error("URI \"" + text_ + "\" has an invalid port");
    }
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace network
