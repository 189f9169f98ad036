#ifndef QUIB_LOG_H
#define QUIB_LOG_H

#include <functional>
#include <string>

namespace tavo {
namespace quib {
namespace log {

enum class Severity { Debug, Info, Warn, Error };

// Receives the framework's own log lines (dropped samples, rejected or expired requests,
// exceptions of listeners, continuations and pool tasks). Called on framework threads; must
// not block for long.
using Sink = std::function<void(Severity severity, const std::string& text)>;

// Replaces the sink; an empty one restores the default, which writes to standard error.
void setSink(Sink sink);

}  // namespace log
}  // namespace quib
}  // namespace tavo

#endif
