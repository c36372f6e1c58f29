// What each of the five programs shows and hands the run. Each program includes this and uses
// only its own entry, so only its own record profile is linked into it.
#pragma once

#include "documents/purchase/purchase_profiles.h"
#include "documents/sales/sales_profiles.h"
#include "documents/transfer/transfer_profile.h"
#include "ui/form1_layout.h"

namespace tolmar {

inline constexpr TWindowEdition kPurchaseConvert{
    .Layout = TWindowLayoutKind::Purchase,
    .HasRules = false,
    .StoredCaption = "Konwersja zakupów",
    .CaptionSuffix = "",
    .Heading = "",
    .Profile = &PurchaseProfile,
};

inline constexpr TWindowEdition kPurchaseConvertExport{
    .Layout = TWindowLayoutKind::Purchase,
    .HasRules = true,
    .StoredCaption = "Konwersja zakupów",
    .CaptionSuffix = " Wersja Exportowa",  // a blank, then the edition's name
    .Heading = "",
    .Profile = &PurchaseExportProfile,
};

inline constexpr TWindowEdition kTransferConvert{
    .Layout = TWindowLayoutKind::Document,
    .HasRules = true,
    .StoredCaption = "Konwerter dokumentów międzymagazynowych",
    .CaptionSuffix = "",
    .Heading = "Zamiania stawki VAT w dokumentach międzymagazynowych",
    .Profile = &TransferProfile,
};

inline constexpr TWindowEdition kSalesConvert{
    .Layout = TWindowLayoutKind::Document,
    .HasRules = true,
    .StoredCaption = "Form1",
    .CaptionSuffix = "",
    .Heading = "Zamiania stawki VAT w dokumentach sprzedaży",
    .Profile = &SalesProfile,
};

// Both parts end in a blank: one between them and one at the end of the caption.
inline constexpr TWindowEdition kSalesConvertExport{
    .Layout = TWindowLayoutKind::Document,
    .HasRules = true,
    .StoredCaption = "Konwerter sprzedaży ",
    .CaptionSuffix = "Wersja EXPORTOWA ",
    .Heading = "Zamiania stawki VAT w dokumentach sprzedaży",
    .Profile = &SalesExportProfile,
};

static_assert(IsConsistentEdition(kPurchaseConvert) && IsConsistentEdition(kPurchaseConvertExport) &&
                  IsConsistentEdition(kTransferConvert) && IsConsistentEdition(kSalesConvert) &&
                  IsConsistentEdition(kSalesConvertExport),
              "every edition's fields match its profile's remapping, and document layouts have a heading");

}  // namespace tolmar
