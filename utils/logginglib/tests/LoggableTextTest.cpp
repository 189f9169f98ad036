/*
 * Pins the exact output of the functions that make outside text fit for a log line: which
 * characters are escaped, where a long text is cut and what is appended after the cut. The
 * expected strings are compared byte for byte.
 */
#include "vyx/LoggableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vyx::LoggableText;
using vyx::LoggableTexts;

struct TextCase {
  std::string text;
  std::size_t max_bytes;
  std::string logged;
};

TEST(LoggableText, ControlCharactersBecomeEscapesAndLongTextsAreCut) {
  // The limit counts bytes of the input, not of the output: "a\nbcdefg" cut at 3 keeps a, the line
  // feed and b, which print as four characters. The literals ending in \x9f are split before the
  // "e", as e is a hex digit and would be read into the escape.
  const TextCase cases[] = {
      {"plain text/with [1] and blanks", 1024, "plain text/with [1] and blanks"},
      {"two\nlines", 1024, "two\\nlines"},
      {"INFO forged\r\nERROR line", 1024, "INFO forged\\r\\nERROR line"},
      {"tab\tescape\x1b[31m bell\a del\x7f nul" + std::string(1, '\0') + "end", 1024,
       "tab\\tescape\\x1b[31m bell\\x07 del\\x7f nul\\x00end"},
      {"back\\slash", 1024, "back\\\\slash"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       1024,
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {"", 1024, ""},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef...[7 bytes]"},
      {"a\nbcdefg", 3, "a\\nb...[8 bytes]"},
      // Cut before a character that does not fit whole.
      {"ab\xc3\xbc\xc3\x9f", 3, "ab...[6 bytes]"},
      {"ab\xc3\xbc\xc3\x9f", 4, "ab\xc3\xbc...[6 bytes]"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(LoggableText(c.text, c.max_bytes), c.logged) << c.text;
  }
}

TEST(LoggableText, AHugeTextGivesABoundedLine) {
  std::string escapes;
  for (int i = 0; i < 1024; ++i) escapes += "\\n";
  // The 1024 line feeds kept become 2048 characters, and the length given is the whole input, 10 *
  // 1024 * 1024.
  EXPECT_EQ(LoggableText(std::string(10 * 1024 * 1024, '\n')), escapes + "...[10485760 bytes]");
}

TEST(LoggableText, OneLineTextEscapesControlCharactersOnly) {
  EXPECT_EQ(vyx::OneLineText("plain C:\\dir"), "plain C:\\dir");
  EXPECT_EQ(vyx::OneLineText("a\nb\r\tc\x7f"), "a\\nb\\r\\tc\\x7f");
  // 3000 bytes lie well above the 1024 at which LoggableText cuts by default.
  EXPECT_EQ(vyx::OneLineText(std::string(3000, 'y') + "\n"), std::string(3000, 'y') + "\\n") << "never cut";
}

TEST(LoggableText, ListsKeepTheirFirstTexts) {
  EXPECT_EQ(LoggableTexts({}), "");
  EXPECT_EQ(LoggableTexts({"rux.rr://127.0.0.1:4000", "stream\n"}), "rux.rr://127.0.0.1:4000 stream\\n");
  EXPECT_EQ(LoggableTexts({"a", "b", "c", "d"}, 2), "a b ...[4 texts]");
  // The byte limit holds for each text on its own: "abcdef" is cut at 3, "g" stays whole.
  EXPECT_EQ(LoggableTexts({"abcdef", "g"}, 8, 3), "abc...[6 bytes] g");
}

}  // namespace
