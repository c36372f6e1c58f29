// The English catalogue and the placeholders that every catalogue's texts are filled in with.
#include "engine/text_catalogue.h"

#include <gtest/gtest.h>

namespace tolmar {
namespace {

// Text leaves placeholders unfilled, since filling is a separate step. Plural takes the singular
// for exactly 1, so 21 is "bytes" in English.
TEST(TextCatalogueTest, EnglishIsTheTextAsWritten) {
  EXPECT_EQ(EnglishTexts().Text("records {records}"), "records {records}");
  for (const auto& [count, form] :
       {std::pair<std::uint64_t, const char*>{0, "bytes"}, {1, "byte"}, {2, "bytes"}, {21, "bytes"}}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(EnglishTexts().Plural("byte", "bytes", count), form);
  }
}

// A value once put in is not searched again: {file} becomes "{a}.dat" and its {a} stays, although
// a has a value.
TEST(TextCatalogueTest, FillsEachPlaceholderWithItsValue) {
  const struct {
    const char* name;
    const char* text;
    const char* filled;
  } rows[] = {
      {"one value", "record {record}: none", "record 17: none"},
      {"values in another order, one twice", "{b}-{a}-{b}", "2-1-2"},
      {"a value that holds a placeholder is put in as it is", "file {file}", "file {a}.dat"},
      {"a brace that names no value stays", "{x} and {a", "{x} and {a"},
      {"a brace before a placeholder", "{{a}}", "{1}"},
      {"no placeholder", "plain", "plain"},
      {"nothing", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets the same four values, so values a text does not use must do no harm.
    EXPECT_EQ(FillPlaceholders(row.text, {{"record", "17"}, {"a", "1"}, {"b", "2"}, {"file", "{a}.dat"}}), row.filled);
  }
}

}  // namespace
}  // namespace tolmar
