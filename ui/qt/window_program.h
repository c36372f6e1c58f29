// The start of every edition: the application, Qt's own translations, the icon, the window, the event loop.
#pragma once

#include <QLocale>
#include <string>
#include <string_view>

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

// The line a window program writes when it cannot show a window: where there is no desktop at all
// (HasNoDesktop), and where the one it was given cannot be reached. program: its file's name.
std::string NoDesktopLine(std::string_view program);
std::string UnreachableDisplayLine(std::string_view program);

// Qt ends the process (SIGABRT, after a page of English about plugins) when its platform cannot
// reach the display: DISPLAY naming no running server, WAYLAND_DISPLAY no compositor,
// QT_QPA_PLATFORM a platform that cannot start here. Held from before the application's
// construction to after it, this turns that end into UnreachableDisplayLine and exit status 1,
// as without a desktop. Qt's messages of the construction are held meanwhile and passed on
// afterwards, when it succeeded.
class TDisplayConnectionWatch {
 public:
  explicit TDisplayConnectionWatch(std::string_view program);
  ~TDisplayConnectionWatch();
  TDisplayConnectionWatch(const TDisplayConnectionWatch&) = delete;
  TDisplayConnectionWatch& operator=(const TDisplayConnectionWatch&) = delete;
};

// Runs the program of one edition to its end and returns its exit code. The command line is
// not read: only the program's own name is passed on to Qt.
int RunWindowProgram(char* programName, const TWindowEdition& edition);

}  // namespace tolmar
