// The start of every edition.
#include "ui/qt/window_program.h"

#include <QApplication>
#include <QIcon>
#include <QtGlobal>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_pictures.h"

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

namespace {

// What TDisplayConnectionWatch holds while it watches: Qt's handler takes no context of its own.
struct TWatchState {
  std::string Program;
  QtMessageHandler Previous = nullptr;
  std::vector<std::pair<QtMsgType, QString>> Held;
};

TWatchState& WatchState() {
  static TWatchState state;
  return state;
}

// During the application's construction Qt reports a platform that cannot start as a fatal
// message and then aborts; the program ends here first, with its own line.
void WatchConstruction(QtMsgType type, const QMessageLogContext&, const QString& message) {
  TWatchState& state = WatchState();
  if (type != QtFatalMsg) {
    state.Held.emplace_back(type, message);
    return;
  }
  const std::string line = UnreachableDisplayLine(state.Program);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// The display variables as set, "NAME=value", their values shown as a message quotes a name.
std::string SetDisplayVariables() {
  std::string set;
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    if (qEnvironmentVariableIsEmpty(name)) continue;
    if (!set.empty()) set += ", ";
    set += std::string(name) + "=" + ShownVisibly(qEnvironmentVariable(name).toStdString());
  }
  return set;
}

}  // namespace

// The Qt build runs on an X11 or a Wayland desktop.
bool HasNoDesktop() {
  return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::string NoDesktopLine(std::string_view program) {
  return std::string(program) +
         ": brak ekranu (nie ustawiono zmiennej DISPLAY ani WAYLAND_DISPLAY); program okienkowy wymaga pulpitu.\n";
}

std::string UnreachableDisplayLine(std::string_view program) {
  std::string where = SetDisplayVariables();
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    where += ", nie ustawiono zmiennej DISPLAY ani WAYLAND_DISPLAY";
  }
  return std::string(program) + ": nie można połączyć się z ekranem (" + where +
         "); program okienkowy wymaga pulpitu.\n";
}

TDisplayConnectionWatch::TDisplayConnectionWatch(std::string_view program) {
  TWatchState& state = WatchState();
  state.Program = std::string(program);
  state.Held.clear();
  state.Previous = qInstallMessageHandler(WatchConstruction);
}

TDisplayConnectionWatch::~TDisplayConnectionWatch() {
  TWatchState& state = WatchState();
  qInstallMessageHandler(state.Previous);
  // The application started: what Qt said meanwhile goes where it would have gone.
  std::vector<std::pair<QtMsgType, QString>> held = std::move(state.Held);
  state.Held.clear();
  for (const auto& [type, message] : held) {
    if (state.Previous != nullptr) {
      state.Previous(type, QMessageLogContext(), message);
      continue;
    }
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
  }
}

int RunWindowProgram(char* programName, const TWindowEdition& edition) {
  EnsureStandardStreamsOpen();  // before any file is opened: see its contract
  if (HasNoDesktop()) {
    std::fputs(NoDesktopLine(edition.ProgramName).c_str(), stderr);
    return 1;
  }
  static char unnamed[] = "";
  if (programName == nullptr) programName = unnamed;
  // Qt keeps argc and argv for the application's lifetime; both live in this frame.
  int argc = 1;
  char* argv[] = {programName, nullptr};
  std::optional<TDisplayConnectionWatch> watch(std::in_place, edition.ProgramName);
  QApplication application(argc, argv);
  watch.reset();
  LoadQtTranslations(application, QLocale::system());
  ShowApplicationTitleOnTheTaskBar();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolmar/tolmar-convert.png")));

  TForm1 form(edition);
  form.show();
  return QApplication::exec();
}

}  // namespace tolmar
