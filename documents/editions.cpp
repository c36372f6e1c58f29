// The table of editions.
#include "documents/editions.h"

#include "documents/purchase/purchase_profiles.h"
#include "documents/sales/sales_profiles.h"
#include "documents/transfer/transfer_profile.h"

namespace tolmar {

namespace {

constexpr TEdition kEditions[] = {
    {"purchase-convert", &PurchaseProfile, false},
    {"purchase-convert-export", &PurchaseExportProfile, true},
    {"transfer-convert", &TransferProfile, true},
    {"sales-convert", &SalesProfile, true},
    {"sales-convert-export", &SalesExportProfile, true},
};

}  // namespace

std::span<const TEdition> Editions() { return kEditions; }

// The name must match exactly, including case; an unknown name gives nullptr, which the caller has
// to check. The result points into the static table, so it stays valid for the whole run and must
// not be deleted.
const TEdition* FindEdition(std::string_view programName) {
  for (const TEdition& edition : kEditions)
    if (edition.ProgramName == programName) return &edition;
  return nullptr;
}

}  // namespace tolmar
