#ifndef VYX_REMOTE_COMMAND_BOUNDS_H
#define VYX_REMOTE_COMMAND_BOUNDS_H

#include <cstddef>
#include <string>
#include <vector>

namespace vyx {

// A remote command is refused when one of its texts (image widget name, command word, argument)
// is longer than this, or when it has more arguments than REMOTE_ARGUMENTS_MAX. No command word
// takes more than three arguments or a text near this length.
constexpr std::size_t REMOTE_TEXT_MAX_BYTES = 64 * 1024;
constexpr std::size_t REMOTE_ARGUMENTS_MAX = 16;

// The refusal "ERROR: <what> too long (<n> bytes; at most 65536)" of a text beyond the bound;
// empty when it is within.
inline std::string RemoteTextBeyondBound(const std::string& what, const std::string& text) {
  if (text.size() <= REMOTE_TEXT_MAX_BYTES) return std::string();
  return "ERROR: " + what + " too long (" + std::to_string(text.size()) + " bytes; at most " +
         std::to_string(REMOTE_TEXT_MAX_BYTES) + ")";
}

// The refusal "ERROR: ..." of a command word and its arguments beyond the bounds; empty when they
// are within them.
inline std::string RemoteCommandBeyondBounds(const std::string& command, const std::vector<std::string>& arguments) {
  std::string refusal = RemoteTextBeyondBound("Command word", command);
  if (!refusal.empty()) return refusal;
  if (arguments.size() > REMOTE_ARGUMENTS_MAX) {
    return "ERROR: Too many arguments (" + std::to_string(arguments.size()) + "; at most " +
           std::to_string(REMOTE_ARGUMENTS_MAX) + ")";
  }
  for (std::size_t i = 0; i < arguments.size() && refusal.empty(); ++i) {
    refusal = RemoteTextBeyondBound("Argument " + std::to_string(i + 1) + " of " + command, arguments[i]);
  }
  return refusal;
}

}  // namespace vyx

#endif
