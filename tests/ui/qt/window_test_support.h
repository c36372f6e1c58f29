// What the window tests share: the editions by program name, a fixed regional setting, the check
// that a test closed every window it opened.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

#include "engine/platform/platform.h"
#include "engine/user_locale.h"
#include "ui/model/window_editions.h"

namespace tolmar::testing {

inline const TWindowEdition& EditionOf(const QString& program) {
  const TWindowEdition* edition = FindWindowEdition(program.toStdString());
  if (edition == nullptr) qFatal("no edition is called %s", qPrintable(program));
  return *edition;
}

// The program names of the editions, in the table's order.
inline QStringList Programs() {
  QStringList programs;
  for (const TWindowEdition& edition : WindowEditions())
    programs << QString::fromUtf8(edition.ProgramName.data(), static_cast<qsizetype>(edition.ProgramName.size()));
  return programs;
}

// Polish-like settings, whatever the machine running the tests has.
inline TUserLocale TestLocale() {
  return TUserLocale{*TDatePattern::Parse("dd.MM.yyyy"), TNumberSeparators{",", "\u00A0"}};
}

// For each test class's cleanup(): a window or box left open would answer the next test's events.
inline void VerifyNoWindowLeftOpen() {
  for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY2(!window->isVisible(), "a window was left open");
}

}  // namespace tolmar::testing
