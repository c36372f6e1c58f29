// The start of every edition.
#include "ui/qt/window_program.h"

#include <QApplication>
#include <QIcon>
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

int RunWindowProgram(char* programName, const TWindowEdition& edition) {
  EnsureStandardStreamsOpen();  // before any file is opened: see its contract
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
