// The lines tolmar-convert writes of its own: its name first, the file named as every report names it.
#include "cli/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmar::cli {
namespace {

TEST(AboutFileTest, TheProgramsNameThenTheFileAsNamedShowsIt) {
  const struct {
    const char* name;
    std::string path, line;
  } rows[] = {
      {"a plain name", "C:\\dane\\zakupy.dat", "tolmar-convert: C:\\dane\\zakupy.dat: text"},
      {"a terminal's title in the name", "a\x1B]0;owned\x07.dat", "tolmar-convert: a\u241B]0;owned\u2407.dat: text"},
      {"a line break in the name", "a\nb", "tolmar-convert: a\u240Ab: text"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AboutFile(row.path, "text"), row.line);
  }
  EXPECT_EQ(Prefixed("text"), "tolmar-convert: text");
}

}  // namespace
}  // namespace tolmar::cli
