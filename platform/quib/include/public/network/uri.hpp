#ifndef NETWORK_URI_HPP
#define NETWORK_URI_HPP

#include <cstdint>
#include <stdexcept>
#include <string>

namespace network {

// Raised when a text is not a URI (RFC 3986).
class uri_syntax_error : public std::invalid_argument {
 public:
  explicit uri_syntax_error(const std::string& what) : std::invalid_argument(what) {}
};

// A parsed URI (liburiparser). Parts are kept exactly as written: nothing is normalised,
// decoded or lower-cased. A part that is absent is returned as an empty text; has_x() tells
// an absent part from an empty one.
class uri {
 public:
  uri();
  explicit uri(const std::string& text);  // throws uri_syntax_error
  explicit uri(const char* text);

  bool empty() const { return text_.empty(); }
  const std::string& string() const { return text_; }
  std::string to_string() const { return text_; }

  bool has_scheme() const { return has_scheme_; }
  bool has_user_info() const { return has_user_info_; }
  bool has_host() const { return has_host_; }
  bool has_port() const { return has_port_; }
  bool has_path() const { return !path_.empty(); }
  bool has_query() const { return has_query_; }
  bool has_fragment() const { return has_fragment_; }
  bool has_authority() const { return has_host_; }

  const std::string& scheme() const { return scheme_; }
  const std::string& user_info() const { return user_info_; }
  const std::string& host() const { return host_; }
  const std::string& port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  // "user@host:port" as written ("host:port" without user).
  std::string authority() const;

  // Port as a number; throws uri_syntax_error when there is none or it does not fit.
  template <class Int>
  Int port() const {
    return static_cast<Int>(port_number());
  }

  bool operator==(const uri& other) const { return text_ == other.text_; }
  bool operator!=(const uri& other) const { return text_ != other.text_; }
  bool operator<(const uri& other) const { return text_ < other.text_; }

 private:
  std::uint32_t port_number() const;
  void parse();

  std::string text_;
  std::string scheme_, user_info_, host_, port_, path_, query_, fragment_;
  bool has_scheme_ = false, has_user_info_ = false, has_host_ = false, has_port_ = false;
  bool has_query_ = false, has_fragment_ = false;
};

}  // namespace network

#endif
