// How every line of a report shows a file's name: one escaping, the same in all of them.
#include <gtest/gtest.h>

#include <string>

#include "inspection/report_texts.h"

namespace tolmar::inspection {
namespace {

// Runs a table of paths through Named and compares each result with the exact text expected, then
// feeds that result back in to check that a second pass changes nothing.
TEST(NamedTest, NothingInANameDrivesTheTerminalSplitsTheLineOrTurnsItAround) {
  const struct {
    const char* name;
    // path may hold any bytes, while shown is readable text in one of three forms: a low control
    // becomes its picture, 0x2400 plus the byte (0x1B gives U+241B), with DEL as U+2421; C1 and
    // direction characters are spelled as U+202E is; a byte outside valid UTF-8 becomes \x9B.
    std::string path, shown;
  } rows[] = {
      {"plain, Polish letters, blanks and a backslash stay", "C:\\dane\\źródło zakupów.dat",
       "C:\\dane\\źródło zakupów.dat"},
      {"a terminal's title: OSC ... BEL", "a\x1B]0;owned\x07.dat", "a\u241B]0;owned\u2407.dat"},
      {"a cleared screen: ESC [2J", "\x1B[2J.dat", "\u241B[2J.dat"},
      {"line feed, carriage return, tab", "a\nb\rc\td", "a\u240Ab\u240Dc\u2409d"},
      {"NUL's picture for the lowest control, DEL", std::string("a\x01\x1F\x7F", 4), "a\u2401\u241F\u2421"},
      {"the C1 controls U+0080, U+0085, U+009B, U+009F", "\u0080\u0085\u009B\u009F", "U+0080U+0085U+009BU+009F"},
      {"a raw 0x9B, no part of valid UTF-8", "a\x9B" "2J", "a\\x9B2J"},
      {"raw bytes 0x80 and 0x9F", "\x80\x9F", "\\x80\\x9F"},
      {"line and paragraph separators", "a\u2028b\u2029c", "aU+2028bU+2029c"},
      {"left-to-right and right-to-left marks", "\u200E\u200F", "U+200EU+200F"},
      {"embeddings and overrides U+202A to U+202E", "\u202A\u202B\u202C\u202D\u202E", "U+202AU+202BU+202CU+202DU+202E"},
      {"isolates U+2066 to U+2069", "\u2066\u2067\u2068\u2069", "U+2066U+2067U+2068U+2069"},
      {"the Arabic letter mark U+061C", "a\u061Cb", "aU+061Cb"},
      {"bytes that start nothing, an overlong form, a cut sequence", "\xFF\xC0\xAF\xE2\x80",
       "\\xFF\\xC0\\xAF\\xE2\\x80"},
      {"letters beyond the basic plane stay", "\U0001F4C1.dat", "\U0001F4C1.dat"},
      {"U+00A0 and U+00BF are no controls", "\u00A0\u00BF", "\u00A0\u00BF"},
  };
  for (const auto& row : rows) {
    // A failed EXPECT lets the loop go on, so this label tells which row failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Named(row.path), row.shown);
    // Holds only while a backslash is left single: doubling it would turn \x9B into \\x9B on the
    // second pass.
    EXPECT_EQ(Named(Named(row.path)), row.shown) << "a name shown twice is shown as once";
  }
}

}  // namespace
}  // namespace tolmar::inspection
