// Names of the fields of a record layout, for telling a user where two records differ.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/record_profile.h"

namespace tolmar::inspection {

// The field that byte offset of a record of this layout lies in, where the layout names one:
// "document date", "document number", "document identifier", "VAT summary slot 3 (VAT amount)",
// "rate identifier table (slot 2)", "byte after the rate identifier table",
// "rate identifier of item 7" (slots and items counted from 0). nullopt for the bytes that the
// conversion carries without reading them.
std::optional<std::string> FieldNameAt(const TRecordProfile& profile, std::size_t offset);

}  // namespace tolmar::inspection
