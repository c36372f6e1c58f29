// Looking a text up in a compiled-in catalogue.
#include "inspection/catalogue_table.h"

namespace tolmar::inspection {

const TCatalogueEntry* TTableCatalogue::Find(std::string_view msgid) const {
  // A few dozen entries, looked up a few dozen times per report: a search is quick enough.
  for (const TCatalogueEntry& entry : table_.Entries) {
    if (entry.Id == msgid) return &entry;
  }
  return nullptr;
}

std::string TTableCatalogue::Text(std::string_view msgid) const {
  const TCatalogueEntry* entry = Find(msgid);
  if (entry == nullptr || entry->Forms[0].empty()) return std::string(msgid);
  return std::string(entry->Forms[0]);
}

std::string TTableCatalogue::Plural(std::string_view one, std::string_view many, std::uint64_t count) const {
  const TCatalogueEntry* entry = Find(one);
  const std::size_t form = table_.PluralForm(count);
  if (entry == nullptr || entry->IdPlural != many || form >= entry->Forms.size() || entry->Forms[form].empty()) {
    return std::string(count == 1 ? one : many);
  }
  return std::string(entry->Forms[form]);
}

}  // namespace tolmar::inspection
