// Field names by offset at every field's first and last byte and at the bytes beside them.
#include "inspection/record_fields.h"

#include <gtest/gtest.h>

#include "documents/purchase/purchase_profiles.h"
#include "documents/sales/sales_profiles.h"
#include "documents/transfer/transfer_profile.h"

namespace tolmar::inspection {
namespace {

// Looks up single byte offsets in five record layouts through FieldNameAt and compares each answer
// with a name written out in the table. Offsets count from 0 at the start of a record, and the
// rows hold the profiles by reference. The expected places are literal numbers, not values read
// from the profiles, so moving a field in a profile fails its rows until the table is changed with
// it. Rows for repeated fields also pin the slot or item index worked out from the offset.
TEST(RecordFieldsTest, NamesTheFieldsOfEveryLayoutUpToTheirEdges) {
  const struct {
    const char* layout;
    const TRecordProfile& profile;
    std::size_t offset;
    const char* name;  // nullptr: a byte the conversion carries without reading
  } rows[] = {
      {"purchase", PurchaseProfile, 5, nullptr},
      {"purchase", PurchaseProfile, 6, "document number"},
      {"purchase", PurchaseProfile, 26, "document number"},
      {"purchase", PurchaseProfile, 27, "document date"},
      {"purchase", PurchaseProfile, 30, "document date"},
      {"purchase", PurchaseProfile, 31, nullptr},
      {"purchase", PurchaseProfile, 376, nullptr},
      {"purchase", PurchaseProfile, 377, "VAT summary slot 0 (net amount)"},
      {"purchase", PurchaseProfile, 377 + 8, "VAT summary slot 0 (VAT amount)"},
      {"purchase", PurchaseProfile, 377 + 3 * 24 + 16, "VAT summary slot 3 (third value)"},
      {"purchase", PurchaseProfile, 616, "VAT summary slot 9 (third value)"},
      {"purchase", PurchaseProfile, 617, nullptr},
      {"purchase", PurchaseProfile, 677, nullptr},
      {"purchase", PurchaseProfile, 678, "rate identifier table (slot 0)"},
      {"purchase", PurchaseProfile, 687, "rate identifier table (slot 9)"},
      {"purchase", PurchaseProfile, 688, "byte after the rate identifier table"},
      {"purchase", PurchaseProfile, 689, nullptr},
      {"purchase: no items", PurchaseProfile, 771, nullptr},
      {"purchase export", PurchaseExportProfile, 7, "document number"},
      {"purchase export", PurchaseExportProfile, 28, "document date"},
      {"purchase export", PurchaseExportProfile, 399, "VAT summary slot 0 (net amount)"},
      {"purchase export", PurchaseExportProfile, 710, "byte after the rate identifier table"},
      {"purchase export", PurchaseExportProfile, 770, nullptr},
      {"purchase export", PurchaseExportProfile, 771, "rate identifier of item 0"},
      {"purchase export", PurchaseExportProfile, 772, nullptr},
      {"purchase export", PurchaseExportProfile, 861, "rate identifier of item 1"},
      {"purchase export", PurchaseExportProfile, 4281, "rate identifier of item 39"},
      {"purchase export", PurchaseExportProfile, 4282, nullptr},
      {"purchase export", PurchaseExportProfile, 4281 + 90, nullptr},
      {"transfer", TransferProfile, 3, nullptr},
      {"transfer", TransferProfile, 4, "document identifier"},
      {"transfer", TransferProfile, 7, "document identifier"},
      {"transfer", TransferProfile, 8, "document number"},
      {"transfer", TransferProfile, 18, "document number"},
      {"transfer", TransferProfile, 19, "document date"},
      {"transfer", TransferProfile, 23, nullptr},
      {"transfer", TransferProfile, 432, "rate identifier of item 0"},
      {"transfer", TransferProfile, 4293, "rate identifier of item 39"},
      {"transfer", TransferProfile, 4294, nullptr},
      {"sales", SalesProfile, 434, "rate identifier of item 0"},
      {"sales", SalesProfile, 4568, "rate identifier of item 39"},
      {"sales", SalesProfile, 4569, nullptr},
      {"sales export", SalesExportProfile, 434, nullptr},
      {"sales export", SalesExportProfile, 455, "rate identifier of item 0"},
      {"sales export", SalesExportProfile, 4589, "rate identifier of item 39"},
      {"sales export", SalesExportProfile, 5961, nullptr},
  };
  // Repeated fields follow a fixed stride. Purchase VAT slots are 24 bytes apart, so 377 + 3 * 24
  // + 16 = 465 lies in slot 3, and 616 is the last byte of slot 9. Purchase export items are 90
  // apart: 771 + 39 * 90 = 4281 is item 39, and one stride further, 4371, must give no name.
  for (const auto& row : rows) {
    // All rows fail at the same two expectations, so the trace tells which layout and offset was
    // meant.
    SCOPED_TRACE(std::string(row.layout) + " byte " + std::to_string(row.offset));
    const std::optional<std::string> name = FieldNameAt(row.profile, row.offset);
    // Tested before any comparison, because comparing a std::string with a null char pointer is
    // undefined.
    if (row.name == nullptr) {
      // The message is evaluated only when the expectation fails, which is when name holds a value
      // to dereference.
      EXPECT_FALSE(name) << *name;
    } else {
      // An absent name becomes "(none)", which no row expects, so it fails as a readable mismatch
      // and the loop goes on.
      EXPECT_EQ(name.value_or("(none)"), row.name);
    }
  }
}

}  // namespace
}  // namespace tolmar::inspection
