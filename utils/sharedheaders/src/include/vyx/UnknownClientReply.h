#ifndef VYX_UNKNOWN_CLIENT_REPLY_H
#define VYX_UNKNOWN_CLIENT_REPLY_H

#include <cstring>
#include <exception>
#include <string>

namespace vyx {

// The broker answers the heartbeat of an identifier that it holds no registration of (a client
// it dropped for missing heartbeats, or one that never registered) with an error reply whose
// text holds this, followed by the identifier.
inline constexpr const char* UNKNOWN_CLIENT_REPLY = "Unknown client: ";

inline std::string UnknownClientReply(const std::string& identifier) { return UNKNOWN_CLIENT_REPLY + identifier; }

// Whether the error raised by a heartbeat call is that reply.
inline bool IsUnknownClientReply(const std::exception& error) {
  return std::strstr(error.what(), UNKNOWN_CLIENT_REPLY) != nullptr;
}

}  // namespace vyx

#endif
