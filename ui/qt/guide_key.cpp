// F1 in a window opens the user guide in the system's browser.
#include "ui/qt/guide_key.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

#include "ui/model/guide_page.h"

namespace tolmar {

void InstallGuideKey(QWidget& window, const std::filesystem::path& programFile) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
  key->setContext(Qt::WindowShortcut);
  key->setAutoRepeat(false);  // a held key opens one page
  QObject::connect(key, &QShortcut::activated, &window, [programFile] {
    const auto page = FindGuidePage(programFile, [](const std::filesystem::path& path) {
      std::error_code ignored;
      return std::filesystem::is_regular_file(path, ignored);
    });
    const QString local = page ? QString::fromStdU16String(page->u16string()) : QString();
    if (!page || !QDesktopServices::openUrl(QUrl::fromLocalFile(local))) QApplication::beep();
  });
}

}  // namespace tolmar
