// The start of tolmar-check.
#include "ui/qt/check_program.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <cstdio>
#include <optional>

#include "engine/platform/platform.h"
#include "engine/user_locale.h"
#include "ui/model/check_work.h"
#include "ui/qt/check_window.h"
#include "ui/qt/qt_front_end.h"
#include "ui/qt/window_program.h"

namespace tolmar {

int RunCheckProgram(int argc, char* argv[]) {
  EnsureStandardStreamsOpen();  // before any file is opened: see its contract
  if (HasNoDesktop()) {
    std::fputs(NoDesktopLine(kCheckProgramName).c_str(), stderr);
    return 1;
  }
  // The watch covers just the making of QApplication. It sits in an optional so that reset can end
  // it there, before the rest of the start.
  std::optional<TDisplayConnectionWatch> watch(std::in_place, kCheckProgramName);
  QApplication application(argc, argv);
  watch.reset();
  LoadQtTranslations(application, QLocale::system());
  QApplication::setApplicationName(
      QString::fromUtf8(kCheckProgramName.data(), static_cast<qsizetype>(kCheckProgramName.size())));
  QApplication::setOrganizationName(QStringLiteral("Tolmar"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolmar/tolmar-convert.png")));

  // A QSettings made without arguments finds its store by the organization and application names,
  // so both must be set before this line.
  QSettings settings;
  const TUserLocale locale = UserLocale();
  const std::unique_ptr<ICheckWork> work = MakeCheckWork(SystemFileServices(), locale.ShortDate);
  // The window uses work and settings by reference. Locals are destroyed in reverse order, so it
  // goes before them.
  TCheckWindow window(locale, *work, settings, QCoreApplication::applicationFilePath().toStdU16String());
  window.show();
  // mid(1) drops the program's own name, which comes first in the arguments.
  window.Start(QCoreApplication::arguments().mid(1));
  return QApplication::exec();
}

}  // namespace tolmar
