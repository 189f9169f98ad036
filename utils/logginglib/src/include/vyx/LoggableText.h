#ifndef VYX_LOGGABLE_TEXT_H
#define VYX_LOGGABLE_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace vyx {

// Bytes of one outside text (a remote command's word or argument, a file name) kept in a log line.
constexpr std::size_t LOGGED_TEXT_MAX_BYTES = 1024;
// Texts of a list kept in a log line.
constexpr std::size_t LOGGED_TEXTS_MAX = 8;

// Text from outside made fit for one log line: a backslash, line feeds and every other control
// character are written as escapes ("\\", "\n", "\t", "\x1b"), so the text cannot start a line of
// its own; at most max_bytes bytes of the text are kept (never half a UTF-8 character), followed
// by "...[<n> bytes]" with the whole length when it was cut.
std::string LoggableText(const std::string& text, std::size_t max_bytes = LOGGED_TEXT_MAX_BYTES);

// The text with its control characters written as escapes ("\n", "\t", "\x1b") and nothing else
// changed: one line, whatever it holds. Every log message passes through it.
std::string OneLineText(const std::string& text);

// The texts, each as LoggableText, separated by blanks; at most max_texts of them, followed by
// "...[<n> texts]" with the whole count when there were more.
std::string LoggableTexts(const std::vector<std::string>& texts, std::size_t max_texts = LOGGED_TEXTS_MAX,
                          std::size_t max_bytes = LOGGED_TEXT_MAX_BYTES);

}  // namespace vyx

#endif
