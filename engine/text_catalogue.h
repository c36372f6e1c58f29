// A catalogue of a program's own texts in one language, looked up by their English text as
// gettext looks up a msgid.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tolmar {

class ITextCatalogue {
 public:
  virtual ~ITextCatalogue() = default;
  // The text for msgid; msgid itself where the catalogue has none.
  virtual std::string Text(std::string_view msgid) const = 0;
  // The form for count of a text whose English forms are one (count 1) and many; the English
  // form for count where the catalogue has none.
  virtual std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const = 0;
};

// The texts as they are written: English.
const ITextCatalogue& EnglishTexts();

// A named value that a text holds in braces: {record}.
using TPlaceholder = std::pair<std::string_view, std::string>;

// text with each {name} of values replaced by its value. A value is put in as it is: braces in
// it (a file named "{record}") are not looked at again. A brace that names no value stays.
std::string FillPlaceholders(std::string_view text, std::span<const TPlaceholder> values);
std::string FillPlaceholders(std::string_view text, std::initializer_list<TPlaceholder> values);

}  // namespace tolmar
