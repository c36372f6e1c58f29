// F1 in every edition's window opens the guide beside the program through the system's URL
// handler, from whichever control has the focus, and changes nothing in the window.
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/form1.h"
#include "ui/qt/guide_key.h"
#include "ui/qt/log_view.h"

using namespace tolmar;
using testing::EditionOf;

// Stands in for the browser: QDesktopServices hands it every file URL it is asked to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Keeps every URL in the order it arrived, so a guide opened twice shows up as two entries.
  QList<QUrl> Opened;
 public slots:
  // QDesktopServices calls this by the name given as text in initTestCase, so it must stay a slot
  // taking one QUrl. A rename would still compile and fail only at run time.
  void open(const QUrl& url) { Opened << url; }
};

// One catcher serves the whole run: it is registered once for file URLs, emptied before each test
// or row, and unregistered at the end.
class GuideKeyTest : public QObject {
  Q_OBJECT

  TUrlCatcher browser_;

  // The program file PROGRAM.exe in folder, as the Windows folder and the MSI lay it out.
  static std::filesystem::path ProgramIn(const QTemporaryDir& folder, const QString& program) {
    // Passes the path as UTF-16, so letters outside the system's narrow encoding survive. The
    // program file itself is never created; only its folder matters here.
    return QDir(folder.path()).filePath(program + ".exe").toStdU16String();
  }

 private slots:
  // The handler is set for the whole process and is not owned by QDesktopServices, so
  // cleanupTestCase takes it off again while browser_ still exists.
  void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser_, "open"); }
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  void init() { browser_.Opened.clear(); }
  void cleanup() { testing::VerifyNoWindowLeftOpen(); }

  void f1OpensTheGuideFromEveryControl_data() {
    QTest::addColumn<QString>("program");
    for (const QString& program : testing::Programs()) QTest::newRow(qPrintable(program)) << program;
  }
  void f1OpensTheGuideFromEveryControl() {
    QFETCH(QString, program);
    // The folder name has spaces on purpose of the check below: the URL must still equal the one
    // QUrl builds from the same path. Qt replaces the XXXXXX with random characters.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Konwertery Tolmar XXXXXX"));
    QVERIFY(folder.isValid());
    const QString page = QDir(folder.path()).filePath(QStringLiteral("przewodnik.html"));
    QFile pageFile(page);
    // Opening for writing creates the page as an empty file, which is enough because its content
    // is never read here.
    QVERIFY(pageFile.open(QIODevice::WriteOnly));
    pageFile.close();

    TForm1 form(EditionOf(program), testing::TestLocale());
    InstallGuideKey(form, ProgramIn(folder, program));
    form.show();
    form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    // Ticking the box shows the working panel, without which its controls could not take the
    // focus.
    form.findChild<QCheckBox*>(QStringLiteral("chk_1"))->click();

    QStringList focused{QStringLiteral("chk_1"), QStringLiteral("dtp_1"), QStringLiteral("mmo_1")};
    // ed_1 exists only in editions with rules, so it joins the list only there.
    if (EditionOf(program).HasRules) focused << QStringLiteral("ed_1");
    for (const QString& name : focused) {
      auto* control = form.findChild<QWidget*>(name);
      QVERIFY2(control, qPrintable(name));
      control->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(control->hasFocus());
      // Title, date and rule are recorded afresh for each control, just before the key, so a
      // change can be traced to that one press.
      const QString title = form.windowTitle();
      const QDate date = form.findChild<QDateEdit*>(QStringLiteral("dtp_1"))->date();
      const QString rule = EditionOf(program).HasRules ? form.findChild<QLineEdit*>(QStringLiteral("ed_1"))->text() : QString();

      QTest::keyClick(control, Qt::Key_F1);

      // Compares the whole list, so opening nothing, another page or the same page twice all fail.
      // Clearing it afterwards lets the next control again expect exactly one entry.
      QCOMPARE(browser_.Opened, QList<QUrl>{QUrl::fromLocalFile(page)});
      browser_.Opened.clear();
      // Nothing in the window changed, and no box came up.
      QCOMPARE(QApplication::activeModalWidget(), nullptr);
      QCOMPARE(form.windowTitle(), title);
      QCOMPARE(form.findChild<QDateEdit*>(QStringLiteral("dtp_1"))->date(), date);
      QVERIFY(form.findChild<TLogView*>(QStringLiteral("mmo_1"))->Lines().Empty());
      if (EditionOf(program).HasRules) QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("ed_1"))->text(), rule);
      QVERIFY(control->hasFocus());
    }
    form.close();
  }

  // The folder exists but holds no przewodnik.html, and F1 must then neither reach the URL handler
  // nor bring up a box.
  void withoutAGuideF1OpensNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TForm1 form(EditionOf(QStringLiteral("sales-convert")), testing::TestLocale());
    InstallGuideKey(form, ProgramIn(folder, QStringLiteral("sales-convert")));
    form.show();
    form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QTest::keyClick(&form, Qt::Key_F1);
    QVERIFY(browser_.Opened.isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    form.close();
  }
};

// Both Q_OBJECT classes live in this .cpp file, so their generated code has to be included below.
QTEST_MAIN(GuideKeyTest)
#include "guide_key_test.moc"
