// A message catalogue compiled into the program: the translations of one .po file, generated
// from it by cmake/po_to_cpp.cmake, for the systems and the windows that do without gettext.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/text_catalogue.h"

namespace tolmar::inspection {

// One translated text of the .po file: msgid, msgid_plural (empty for a text without plural
// forms) and the msgstr forms, one per plural form of the language (msgstr alone is form 0).
struct TCatalogueEntry {
  std::string_view Id;
  std::string_view IdPlural;
  std::array<std::string_view, 4> Forms{};
};

struct TCatalogueTable {
  std::string_view Language;    // the .po file's "Language:", "pl"
  std::size_t PluralForms = 1;  // nplurals
  // The .po file's plural=, compiled: the form for a count.
  std::size_t (*PluralForm)(std::uint64_t n) = nullptr;
  std::span<const TCatalogueEntry> Entries;  // translated, not fuzzy, in the file's order
};

// inspection/po/pl.po.
const TCatalogueTable& PolishCatalogueTable();

// A table as a catalogue: a text it does not hold, or holds with an empty form, is the English text.
class TTableCatalogue final : public ITextCatalogue {
 public:
  explicit TTableCatalogue(const TCatalogueTable& table) : table_(table) {}
  std::string Text(std::string_view msgid) const override;
  std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const override;
  // The entry for msgid, or null: for the checks that the catalogue is complete.
  const TCatalogueEntry* Find(std::string_view msgid) const;

 private:
  const TCatalogueTable& table_;
};

}  // namespace tolmar::inspection
