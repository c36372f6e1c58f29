// The start of every edition: the application, Qt's own translations, the icon, the window, the event loop.
#pragma once

#include <QLocale>

#include "ui/model/window_editions.h"

class QCoreApplication;
class QTranslator;

namespace tolmar {

// Installs Qt's translations of its standard buttons and dialogs for locale. Returns the
// installed translator (owned by application), or nullptr when Qt has none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& application, const QLocale& locale);

// Whether the program was started without a desktop to show a window on (over ssh, from cron):
// Qt would abort with a page about plugins, so the program says so in one line instead. A
// platform chosen outright (QT_QPA_PLATFORM, offscreen in the tests) is left to Qt.
bool HasNoDesktop();

// Runs the program of one edition to its end and returns its exit code. The command line is
// not read: only the program's own name is passed on to Qt.
int RunWindowProgram(char* programName, const TWindowEdition& edition);

}  // namespace tolmar
