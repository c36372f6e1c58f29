// The check window over the real scan of a generated folder (one file of each edition and two
// foreign ones), for what the check window contract (check_contract_test.cpp) leaves to each view:
// the program named for each file, the folder remembered, the cut-off date, a converter started
// with the path on the clipboard, the guide beside the program, the selected file's report, and
// every name and program whole in its column.
#include "ui/qt/check_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/platform/platform.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"
#include "tests/ui/check_window_fixture.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/model/check_programs.h"
#include "ui/model/check_work.h"
#include "ui/model/window_editions.h"

using namespace tolmar;

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

// Stands in for the browser: QDesktopServices hands it every file URL it is asked to open.
class TCheckUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // The whole URLs are kept, so one comparison checks both the page and the number of times it was
  // opened.
  QList<QUrl> Opened;
 public slots:
  void open(const QUrl& url) { Opened << url; }
};

// QtTest runs the private slots: initTestCase() once, then init(), a test and cleanup() for each
// test or data row. The generated files are shared by all tests, while the counter, the settings
// object and the window are made anew.
class CheckWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/Dane Tolmar XXXXXX")};
  // QTemporaryDir replaces the X's with random characters. The space in the data folder's name
  // takes a path with a space through scan, settings and clipboard.
  QTemporaryDir programs_{QDir::tempPath() + QStringLiteral("/Konwertery XXXXXX")};
  // Kept for the whole run; init() wraps it in a new counter for each test, so it has to outlive
  // work_.
  std::unique_ptr<ICheckWork> real_ = MakeCheckWork(SystemFileServices(), testing::TestLocale().ShortDate);
  std::unique_ptr<testing::TCountingWork> work_;
  std::unique_ptr<QSettings> settings_;
  // Declared after the work and the settings it is given, so it is destroyed before them.
  std::unique_ptr<TCheckWindow> window_;

  // Nothing creates this file. The tests use its folder, where they put a converter or the guide
  // beside it. UTF-16 carries the path over without a narrow encoding.
  std::filesystem::path ProgramFile() const {
    return QDir(programs_.path()).filePath(QStringLiteral("tolmar-check")).toStdU16String();
  }

  // Returns with the scan and the selected file's report finished, so a test can compare at once.
  // The reference is good until cleanup().
  TCheckWindow& OpenWindow(const QString& folder) {
    window_ = std::make_unique<TCheckWindow>(testing::TestLocale(), *work_, *settings_, ProgramFile());
    window_->show();
    // QVERIFY returns without a value, which a function returning a reference cannot do, so a
    // window that never appears ends the run.
    if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the check window was not shown");
    window_->Start({folder});
    WaitForScan();
    return *window_;
  }
  // Runs the window's events until the scan and the selected file's report have come back.
  void WaitForScan() {
    // The presenter is asked again after each batch of events, because the end of a scan may be
    // followed by the reading of a report. WaitForMoreEvents sleeps between events instead of
    // spinning.
    const TCheckPresenter& presenter = window_->Presenter();
    while (presenter.Scanning() ||
           (!presenter.DetailLines().empty() && presenter.DetailLines().front().starts_with("Czytanie")))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  template <typename T>
  T* Child(const char* name) const {
    // The name alone is not enough: a control of another class is not found either, and then the
    // run ends.
    T* child = window_->findChild<T*>(QLatin1String(name));
    if (child == nullptr) qFatal("no control %s", name);
    return child;
  }
  // The presenter's row numbers are used directly as rows of the view's model. A name that is not
  // listed gives -1, which the callers have to check for themselves.
  int RowOf(const QString& name) const {
    const TCheckPresenter& presenter = window_->Presenter();
    for (std::size_t row = 0; row < presenter.RowCount(); ++row)
      if (Text(presenter.Row(row).Name) == name) return static_cast<int>(row);
    return -1;
  }
  // Goes the user's way, Home and then Down once per row: row 0 needs no Down and row 3 needs
  // three. A missing name, -1, leaves the first row selected. The final wait lets the new
  // selection's report come in.
  void SelectByKeys(const QString& name) {
    auto* list = Child<QTreeView>("fileList");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int row = 0; row < RowOf(name); ++row) QTest::keyClick(list, Qt::Key_Down);
    WaitForScan();
  }

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid() && programs_.isValid());
    // Written once, as the tests only read these files.
    testing::WriteCheckFolder(QDir(data_.path()).filesystemPath());
  }
  void init() {
    // A new counter starts from zero, which lets a test compare Scans with an exact number.
    work_ = std::make_unique<testing::TCountingWork>(*real_);
    // The ini file stays in programs_ between tests, so a later test reads what an earlier window
    // stored. OpenWindow() names its folder explicitly and does not depend on that.
    settings_ = std::make_unique<QSettings>(QDir(programs_.path()).filePath(QStringLiteral("ustawienia.ini")),
                                            QSettings::IniFormat);
  }
  void cleanup() {
    // The window has to go before the check for open windows, and before init() replaces the work
    // and settings it was given.
    window_.reset();
    testing::VerifyNoWindowLeftOpen();
  }

  void eachFileGetsItsProgram() {
    TCheckWindow& window = OpenWindow(data_.path());
    auto* list = Child<QTreeView>("fileList");
    // One row per edition: the two foreign files are not listed, only counted in the line below
    // the table.
    QCOMPARE(list->model()->rowCount(), static_cast<int>(std::size(kEditions)));
    for (const TEdition& edition : kEditions) {
      // Looked up by name, so the test does not depend on how the table is sorted.
      const int row = RowOf(Text(edition.ProgramName) + QStringLiteral(".dat"));
      QVERIFY2(row >= 0, edition.ProgramName.data());
      const QAbstractItemModel* model = list->model();
      QCOMPARE(model->data(model->index(row, static_cast<int>(TCheckColumn::Program))).toString(),
               Text(ProgramMenuName(edition.ProgramName)));
      QCOMPARE(model->data(model->index(row, static_cast<int>(TCheckColumn::Certainty))).toString(),
               QStringLiteral("pewne"));
    }
    QCOMPARE(Child<QLabel>("foreignLine")->text(), QStringLiteral("Pliki, które nie pasują do żadnego programu: 2"));
    QCOMPARE(Child<QLineEdit>("folderPath")->text(), data_.path());
    // This is the same QSettings object the window was given, so the stored value is visible
    // without writing the file out first.
    QCOMPARE(settings_->value(QLatin1String(kLastFolderKey)).toString(), data_.path());
    QCOMPARE(window.windowTitle(), QStringLiteral("Sprawdzanie plików Tolmar"));
  }

  void aLaterCutoffDateCopiesEveryRecord() {
    OpenWindow(data_.path());
    auto* date = Child<QDateEdit>("cutoffDate");
    // The starting date is checked first, which makes the date set below a real change.
    QCOMPARE(date->date(), QDate(2011, 1, 1));
    QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    date->setDate(QDate(2013, 1, 1));  // after every generated record
    WaitForScan();
    // One scan from opening the window and one from the new date.
    QCOMPARE(work_->Scans.load(), 2);
    const QAbstractItemModel* model = Child<QTreeView>("fileList")->model();
    // With the cut-off after the last record, the copied count must equal the record count in each
    // row and nothing is left to convert.
    for (int row = 0; row < model->rowCount(); ++row) {
      QCOMPARE(model->index(row, static_cast<int>(TCheckColumn::Copied)).data(),
               model->index(row, static_cast<int>(TCheckColumn::Records)).data());
      QCOMPARE(model->index(row, static_cast<int>(TCheckColumn::Converted)).data().toString(), QStringLiteral("0"));
    }
  }

  void enterOnARowOpensItsProgram_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("missing program") << false;
    QTest::newRow("program beside the check") << true;
  }
  void enterOnARowOpensItsProgram() {
    QFETCH(bool, installed);
    const QString program = QDir(programs_.path()).filePath(QStringLiteral("transfer-convert"));
    // programs_ outlives the rows of this test, so a program left by an earlier run of it must go.
    // The result is ignored because usually there is nothing to remove.
    QFile::remove(program);
    if (installed) {
      QFile script(program);
      QVERIFY(script.open(QIODevice::WriteOnly));
      // A program that ends at once with success is enough, as the test looks at the start and not
      // at what the program does.
      script.write("#!/bin/sh\nexit 0\n");
      script.close();
      // Without the execute permission the system would refuse to start the script.
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The clipboard belongs to the application and survives from test to test. The row without a
    // program expects it to be still empty at the end.
    QGuiApplication::clipboard()->clear();
    OpenWindow(data_.path());
    SelectByKeys(QStringLiteral("transfer-convert.dat"));
    QCOMPARE(Child<QPushButton>("openButton")->text(),
             QStringLiteral("Otwórz w programie Konwerter dokumentów międzymagazynowych"));
    // SelectByKeys() left the focus in the list, so Enter arrives on the selected row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString status = Child<QLabel>("status")->text();
    const QString path = QDir(data_.path()).filePath(QStringLiteral("transfer-convert.dat"));
    if (installed) {
      QVERIFY2(status.startsWith(QStringLiteral("Uruchomiono program „Konwerter dokumentów międzymagazynowych”")),
               qPrintable(status));
      QVERIFY2(status.contains(QStringLiteral("przyciskiem „Source”: ") + path), qPrintable(status));
      // The path must be on the clipboard as well as in the status line, ready to paste into the
      // converter.
      QCOMPARE(QGuiApplication::clipboard()->text(), path);
    } else {
      QVERIFY2(status.startsWith(QStringLiteral("Nie ma programu „Konwerter dokumentów międzymagazynowych”")),
               qPrintable(status));
      // A program that cannot be found must leave the clipboard alone.
      QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }
  }

  void f1OpensTheGuideBesideTheProgram() {
    const QString page = QDir(programs_.path()).filePath(QStringLiteral("przewodnik.html"));
    QFile pageFile(page);
    QVERIFY(pageFile.open(QIODevice::WriteOnly));
    pageFile.close();
    TCheckUrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    OpenWindow(data_.path());
    Child<QTreeView>("fileList")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Undone before the comparison, because a failing QCOMPARE returns at once and would leave Qt
    // with a handler pointing to the destroyed browser object. The page is removed early for the
    // same reason.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QFile::remove(page);
    QCOMPARE(browser.Opened, QList<QUrl>{QUrl::fromLocalFile(page)});
  }

  void theDetailShowsTheSelectedFilesReport() {
    OpenWindow(data_.path());
    SelectByKeys(QStringLiteral("sales-convert.dat"));
    const std::vector<std::string>& lines = window_->Presenter().DetailLines();
    // A real report has several lines; this keeps the comparison below from passing on a lone
    // message.
    QVERIFY(lines.size() > 3);
    QStringList expected;
    for (const std::string& line : lines) expected << Text(line);
    auto* detail = Child<QPlainTextEdit>("detail");
    QCOMPARE(detail->toPlainText(), expected.join(QLatin1Char('\n')));
    QVERIFY(detail->isReadOnly());
    // QFontInfo describes the font actually in use, whereas the widget's QFont only says what was
    // asked for.
    QVERIFY(QFontInfo(detail->font()).fixedPitch());
    // The expected count comes from the generator, so it follows the generated folder when that
    // changes.
    QVERIFY2(detail->toPlainText().contains(QString::number(testing::RecordsOf(3))), qPrintable(detail->toPlainText()));
  }

  // Every file's name and program whole in its column, whatever the scale (run once more at
  // QT_SCALE_FACTOR=1.5 by ctest); the table's texts are the contract's.
  void everyNameAndProgramShowsWhole() {
    OpenWindow(data_.path());
    QTreeView* list = Child<QTreeView>("fileList");
    QHeaderView* header = list->header();
    for (const TCheckColumn column : {TCheckColumn::Name, TCheckColumn::Program}) {
      const int section = static_cast<int>(column);
      // sizeHintForColumn() is protected in QTreeView and public in QAbstractItemView, hence the
      // cast. The call is virtual, so the tree's own measure is used.
      QVERIFY2(header->sectionSize(section) >= static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(section),
               qPrintable(QString::number(section)));
    }
  }
};

// Creates the QApplication and runs the slots. The moc file is included below because the Q_OBJECT
// classes are defined in this source file and not in a header.
QTEST_MAIN(CheckWindowTest)
#include "check_window_test.moc"
