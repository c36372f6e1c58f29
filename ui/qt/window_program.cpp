// The start of every edition.
#include "ui/qt/window_program.h"

#include <QApplication>
#include <QIcon>
#include <QtGlobal>
#include <cstdio>
#include <string>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/qt/form1.h"
#include "ui/qt/qt_front_end.h"

namespace tolmar {

QTranslator* LoadQtTranslations(QCoreApplication& application, const QLocale& locale) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

// The Qt build runs on an X11 or a Wayland desktop.
bool HasNoDesktop() {
  return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunWindowProgram(char* programName, const TWindowEdition& edition) {
  EnsureStandardStreamsOpen();  // before any file is opened: see its contract
  if (HasNoDesktop()) {
    const std::string line = std::string(edition.ProgramName) +
                             ": brak ekranu (zmienna DISPLAY ani WAYLAND_DISPLAY nie jest ustawiona); program "
                             "okienkowy wymaga pulpitu.\n";
    std::fputs(line.c_str(), stderr);
    return 1;
  }
  static char unnamed[] = "";
  if (programName == nullptr) programName = unnamed;
  // Qt keeps argc and argv for the application's lifetime; both live in this frame.
  int argc = 1;
  char* argv[] = {programName, nullptr};
  QApplication application(argc, argv);
  LoadQtTranslations(application, QLocale::system());
  ShowApplicationTitleOnTheTaskBar();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolmar/tolmar-convert.png")));

  TForm1 form(edition);
  form.show();
  return QApplication::exec();
}

}  // namespace tolmar
