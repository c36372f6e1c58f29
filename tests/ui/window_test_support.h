// What the window tests share: the editions by program name and a fixed regional setting.
#pragma once

#include <QString>
#include <QtGlobal>

#include "apps/window_editions.h"
#include "engine/platform/platform.h"
#include "engine/user_locale.h"

namespace tolmar::testing {

inline const TWindowEdition& EditionOf(const QString& program) {
  if (program == u"purchase-convert") return kPurchaseConvert;
  if (program == u"purchase-convert-export") return kPurchaseConvertExport;
  if (program == u"transfer-convert") return kTransferConvert;
  if (program == u"sales-convert") return kSalesConvert;
  if (program == u"sales-convert-export") return kSalesConvertExport;
  qFatal("no edition is called %s", qPrintable(program));
}

// Polish-like settings, whatever the machine running the tests has.
inline TUserLocale TestLocale() {
  return TUserLocale{*TDatePattern::Parse("dd.MM.yyyy"), TNumberSeparators{",", "\u00A0"}};
}

}  // namespace tolmar::testing
