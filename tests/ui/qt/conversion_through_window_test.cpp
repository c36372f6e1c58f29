// Conversions run from the window on real files, with the boxes answered as a user would.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "engine/file_pair_checks.h"
#include "engine/platform/forwarding_file_services.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"
#include "tests/ui/qt/modal_answers.h"
#include "tests/ui/qt/window_test_support.h"
#include "ui/qt/form1.h"
#include "ui/qt/input_table.h"
#include "ui/qt/log_view.h"
#include "ui/qt/numeric_edit.h"
#include "ui/qt/qt_front_end.h"

using namespace tolmar;
using tolmar::testing::Bytes;
using tolmar::testing::EditionOf;
using tolmar::testing::ModalAnswers;
using tolmar::testing::TSeenBox;


// Escape as the window's input table knows it.
const Qt::Key kEscape = static_cast<Qt::Key>(tolmar::QtKeyOf(tolmar::TKey::Escape));
namespace {

// The full list of editions, from which completionNotice_data() makes its rows.
const QStringList kPrograms = testing::Programs();

// A record of the profile's layout: zeros but for its date, number, identifier and item rate
// identifiers (all set to itemId).
Bytes Record(const TRecordProfile& profile, int day, int month, int year, const std::string& number,
             std::int32_t id = 0, std::uint8_t itemId = 4) {
  // The vector starts as zeros and the builder writes into it in place, so fields that are not set
  // stay zero.
  Bytes record(profile.RecordSize);
  testing::TRecordBuilder built(profile, record);
  built.Date({year, month, day}).Number(number).ItemRateIds(itemId);
  // Layouts without an identifier field ignore the id argument.
  if (profile.IdOffset) built.Id(id);
  return record;
}

// Builds the expected output: the record is taken by value, so the caller's stays as it was. The
// profile must have an ItemCount, which is dereferenced unchecked. WithItems(record,
// TransferProfile, 0) is what a record full of 4s should look like after the default rules.
Bytes WithItems(Bytes record, const TRecordProfile& profile, std::uint8_t itemId) {
  for (std::size_t i = 0; i < *profile.ItemCount; ++i) record[profile.ItemRateIdOffsetOf(i)] = itemId;
  return record;
}

// Compares two files' bytes, naming the first difference rather than printing both.
bool SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return true;
  // Stops at the first differing byte, or at the end of the shorter file when one is the beginning
  // of the other: 1 2 against 1 2 3 reports byte 2.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  qWarning("sizes %zu and %zu, first difference at byte %zu", actual.size(), expected.size(), at);
  return false;
}

// Reads the log's stored lines, so lines scrolled out of sight are included.
QStringList LogLines(const TLogView& log) {
  QStringList lines;
  for (std::size_t i = 0; i < log.Lines().Count(); ++i) lines << QString::fromStdString(std::string(log.Lines().Line(i)));
  return lines;
}

QString QtText(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A null override cursor means that no busy cursor is set at all.
bool WaitCursorShown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// The system's file services, noting whether the busy cursor is up when the run creates its destination.
class TCursorWatchingFiles final : public TForwardingFileServices {
 public:
  TCursorWatchingFiles() : TForwardingFileServices(SystemFileServices()) {}

  // One entry per creation, in order, so the length also tells how many files were made.
  std::vector<bool> BusyAtCreate;

  // Both ways of creating a file are watched, so the note is taken whichever one the run uses. It
  // is taken before the call is passed on, at the moment the work begins.
  std::unique_ptr<IFile> OpenOrCreate(const std::string& path) override {
    BusyAtCreate.push_back(WaitCursorShown());
    return Wrapped().OpenOrCreate(path);
  }
  std::unique_ptr<IFile> CreateNew(const std::string& path) override {
    BusyAtCreate.push_back(WaitCursorShown());
    return Wrapped().CreateNew(path);
  }
};

// One window of an edition, shown with its working panel, files chosen through its dialog.
class Window {
 public:
  // The click on chk_1 opens the working panel as a user would, and the log is then handed to the
  // answers so that each box seen records how many lines the log held at that time.
  explicit Window(const QString& program, IFileServices& files = SystemFileServices())
      : form(EditionOf(program), testing::TestLocale(), files) {
    form.show();
    form.findChild<QCheckBox*>("chk_1")->click();
    log = form.findChild<TLogView*>("mmo_1");
    answers.WatchLog(log);
  }
  ~Window() { form.close(); }

  // The answer is queued before the click, because the click opens a modal dialog and does not
  // return until it is closed.
  void Choose(const char* button, const std::string& path) {
    answers.Queue(ModalAnswers::TypeFileName(QString::fromStdString(path)));
    QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // btn_2 chooses the source and btn_3 the destination.
  void ChooseFiles(const std::string& source, const std::string& destination) {
    Choose("btn_2", source);
    Choose("btn_3", destination);
  }
  // Returns when the run and its boxes are over, so a test queues its answers beforehand and
  // checks the results right after.
  void Convert() { QTest::mouseClick(form.findChild<QPushButton*>("btn_1"), Qt::LeftButton); }
  QString PathText(const char* label) { return form.findChild<QLabel*>(label)->text(); }

  // Declared before log and answers, which refer to the form's widgets, so it is destroyed after
  // them.
  TForm1 form;
  TLogView* log = nullptr;
  ModalAnswers answers;
};

// The size is compared first, as front() on an empty list is undefined. A failed QCOMPARE returns
// from this helper alone: the test is marked as failed and the caller carries on.
void ExpectOnlyBox(const ModalAnswers& answers, const QString& title, const QString& text, QMessageBox::Icon icon,
                   const QStringList& buttons) {
  QCOMPARE(answers.Boxes().size(), std::size_t{1});
  const TSeenBox& box = answers.Boxes().front();
  QCOMPARE(box.Title, title);
  QCOMPARE(box.Text, text);
  QCOMPARE(box.Icon, icon);
  QCOMPARE(box.Buttons, buttons);
}

}  // namespace

// Each test makes its own scratch folder and window, chooses files, queues the answers, converts,
// and then compares the boxes, the log and the bytes on disk. The answers come before Convert()
// because the boxes are modal.
class ConversionThroughWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after the test's local Window has been destroyed, so a window still open here was left
  // behind by the test.
  void cleanup() { testing::VerifyNoWindowLeftOpen(); }

  void overwriteQuestion_data() {
    // An index into the answers array of the test below; the rows and that array must keep the
    // same order.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("No clicked") << 0 << false;
    QTest::newRow("Enter chooses the default No") << 1 << false;
    QTest::newRow("Escape") << 2 << false;
    QTest::newRow("Yes clicked") << 3 << true;
  }
  void overwriteQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    const Bytes record = Record(TransferProfile, 5, 1, 2011, "MM-17", 1234);
    testing::WriteBytes(source, record);
    // Three bytes, shorter than a record, so an untouched file and a replaced one cannot be
    // confused.
    const Bytes old = {1, 2, 3};
    testing::WriteBytes(destination, old);

    Window window("transfer-convert");
    window.ChooseFiles(source, destination);
    const ModalAnswers::Answer answers[] = {ModalAnswers::Click(QMessageBox::No), ModalAnswers::Press(Qt::Key_Return),
                                            ModalAnswers::Press(kEscape), ModalAnswers::Click(QMessageBox::Yes)};
    window.answers.Queue(answers[answer]);
    window.Convert();

    // The question must be the same whichever way it is answered, so it is checked before the
    // outcomes part.
    ExpectOnlyBox(window.answers, "Pytanie",
                  "Plik docelowy już istnieje. \nKontynuowanie spowoduje jego zastąpienie.\n\n"
                  "Czy na pewno chcesz rozpocząc konwersję?",
                  QMessageBox::Question, {"&Yes", "&No"});
    // No is the default, which is why Enter leaves the old file in place.
    QCOMPARE(window.answers.Boxes().front().DefaultButton, QString("&No"));
    QCOMPARE(window.answers.Unanswered(), 0);
    if (replaced) {
      // With the default rules the record's item identifiers go from 4 to 0 and nothing else in it
      // changes.
      QVERIFY(SameBytes(testing::ReadBytes(destination), WithItems(record, TransferProfile, 0)));
      // The log line is the action, the date, then the identifier directly followed by the number:
      // 1234 and MM-17 give 1234MM-17.
      QCOMPARE(LogLines(*window.log), QStringList{"zapis:05.01.2011 1234MM-17"});
      // The working panel hidden and shown again: the log keeps its lines.
      auto* box = window.form.findChild<QCheckBox*>("chk_1");
      box->click();
      box->click();
      QCOMPARE(LogLines(*window.log), QStringList{"zapis:05.01.2011 1234MM-17"});
    } else {
      // Declining leaves the destination as it was, byte for byte, and the run writes no log line.
      QVERIFY(SameBytes(testing::ReadBytes(destination), old));
      QVERIFY(window.log->Lines().Empty());
    }
    // The source is only read, whatever the answer.
    QVERIFY(SameBytes(testing::ReadBytes(source), record));
  }

  void convertsWithTheWindowsDateAndRules() {
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("new.dat");
    const TRecordProfile& profile = SalesProfile;
    // The three records surround the cut-off of 1 February 2011: this one lies before it, the next
    // on the day itself and the last a day after.
    const Bytes older = Record(profile, 31, 12, 2010, "A/1", 7, 4);
    // The day of the cut-off already counts as new, so this record is converted. Its negative
    // identifier shows how the log prints the sign.
    const Bytes fours = Record(profile, 1, 2, 2011, "B/2", -3, 4);
    const Bytes sixes = Record(profile, 2, 2, 2011, "C/3", 8, 6);
    testing::WriteBytes(source, testing::Concat({older, fours, sixes}));

    Window window("sales-convert");
    window.ChooseFiles(source, destination);
    // The cut-off moved to 1 February and rule 1 typed as 4 → 9, as a user would.
    window.form.findChild<QDateEdit*>("dtp_1")->setDate(QDate(2011, 2, 1));
    auto* to = window.form.findChild<TNumericEdit*>("ed_2");
    // Only an active window gives its fields keyboard focus, and activation comes through events,
    // so the test polls for both before it types.
    window.form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window.form);
    QTest::mouseClick(to, Qt::LeftButton);
    QTRY_VERIFY(to->hasFocus());
    QCOMPARE(to->text(), QString());  // 0 shows as nothing while it is edited
    QTest::keyClicks(to, "9");
    window.Convert();

    QVERIFY(window.answers.Boxes().empty());
    // The older record is copied unchanged, the 4s become the typed 9, and the 6s become 0.
    QVERIFY(SameBytes(testing::ReadBytes(destination), testing::Concat({older, WithItems(fours, profile, 9), WithItems(sixes, profile, 0)})));
    // "b/z" marks the record copied as it was and "zapis" the converted ones, in the order of the
    // source.
    QCOMPARE(LogLines(*window.log),
             QStringList({"b/z:31.12.2010 7A/1", "zapis:01.02.2011 -3B/2", "zapis:02.02.2011 8C/3"}));

    // A second run starts with an empty log: here it is stopped by the overwrite question.
    window.answers.Queue(ModalAnswers::Click(QMessageBox::No));
    window.Convert();
    QVERIFY(window.log->Lines().Empty());
  }

  // A new identifier that rounds outside 0 to 255 would be written wrapped into every item the
  // rule matches: the checks' box refuses it before the run, with the log empty and no file made.
  void aRuleOutsideOneByteIsRefusedWithTheChecksBox_data() {
    // ed_2 holds the new identifier of rule 1 and ed_4 that of rule 2, so both rules are covered.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // One value on each side of the range: cut to a byte, 300 would become 300 - 256 = 44, and -1
    // would become 255.
    QTest::newRow("rule 1 to 300") << "ed_2" << "300";
    QTest::newRow("rule 2 to -1") << "ed_4" << "-1";
  }
  void aRuleOutsideOneByteIsRefusedWithTheChecksBox() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("new.dat");
    testing::WriteBytes(source, Record(SalesProfile, 1, 2, 2011, "B/2", 8, 4));

    Window window("sales-convert");
    window.ChooseFiles(source, destination);
    auto* edit = window.form.findChild<TNumericEdit*>(field);
    window.form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window.form);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    // Selected first so that the typed text replaces whatever the field shows instead of being
    // added to it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));
    window.Convert();

    ExpectOnlyBox(window.answers, "Błąd", QtText(kRuleTargetText), QMessageBox::Warning, {"OK"});
    QVERIFY(window.log->Lines().Empty());
    // The refusal comes before the destination is created, so not even an empty file may be left.
    QVERIFY(!std::filesystem::exists(destination));
  }

  void failureShowsTheErrorReportAndTheWindowStaysUsable() {
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    const Bytes good = Record(TransferProfile, 5, 1, 2011, "MM-17", 1234);
    // The date is stored as day, month and a two-byte year with the low byte first: 2011 is 7 *
    // 256 + 219, hence DB 07. Day and month zero make no valid date, so encoding it fails.
    Bytes bad = Record(TransferProfile, 0, 0, 2011, "MM-18", 1235);  // bytes 00 00 DB 07
    // The bad record stands between two good ones, so the result shows both that the first was
    // kept and that the run did not go on to the third.
    testing::WriteBytes(source, testing::Concat({good, bad, good}));

    Window window("transfer-convert");
    window.ChooseFiles(source, destination);
    // A value other than the default, so that the check after the failure can tell whether the
    // window kept it.
    window.form.findChild<TNumericEdit*>("ed_3")->SetValue(5);
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));
    window.Convert();

    ExpectOnlyBox(window.answers, ApplicationTitle(), "Invalid argument to date encode.", QMessageBox::Critical,
                  {"OK"});
    QCOMPARE(window.answers.Boxes().front().LogLines, 1);  // the log was complete when the report came up
    QCOMPARE(LogLines(*window.log), QStringList{"zapis:05.01.2011 1234MM-17"});
    // What was written before the failure stays on disk: one converted record.
    QVERIFY(SameBytes(testing::ReadBytes(destination), WithItems(good, TransferProfile, 0)));

    // Everything is as it was, and the next run goes through.
    QCOMPARE(window.PathText("lbl_5"), QtText(source));
    QCOMPARE(window.PathText("lbl_6"), QtText(destination));
    QCOMPARE(window.form.findChild<QLineEdit*>("ed_3")->text(), QString("5"));
    // The destination exists by now, so the second run asks the overwrite question and needs a
    // Yes.
    testing::WriteBytes(source, testing::Concat({good, good}));
    window.answers.Queue(ModalAnswers::Click(QMessageBox::Yes));
    window.Convert();
    // The list of boxes grows over the window's whole life: the error report and then the
    // question.
    QCOMPARE(window.answers.Boxes().size(), std::size_t{2});
    // Two lines and not three, so the log was emptied before the second run.
    QCOMPARE(LogLines(*window.log).size(), 2);
    // The file was replaced, not appended to, or it would hold three records.
    QCOMPARE(std::filesystem::file_size(destination), 2 * TransferProfile.RecordSize);
  }

  void completionNotice_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("notice");
    for (const QString& program : kPrograms) {
      // Only this edition announces the end of a run with a box; for the others the test expects
      // none.
      const bool notice = program == u"purchase-convert-export";
      QTest::newRow(qPrintable(program + " empty source")) << program << 0 << notice;
      QTest::newRow(qPrintable(program + " two records")) << program << 2 << notice;
    }
  }
  void completionNotice() {
    QFETCH(QString, program);
    QFETCH(int, records);
    QFETCH(bool, notice);
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    const TRecordProfile& profile = *EditionOf(program).Profile;
    // The record is repeated as often as the row asks, and zero gives an empty source. Its date
    // lies before the default cut-off, so it is simply copied.
    std::vector<Bytes> content(records, Record(profile, 30, 12, 2010, "X/1", 1));
    testing::WriteBytes(source, testing::Concat(content));

    Window window(program);
    window.ChooseFiles(source, destination);
    // The two rows close the notice in different ways, one with Escape and one with Enter.
    if (notice) window.answers.Queue(ModalAnswers::Press(records == 0 ? kEscape : Qt::Key_Return));
    window.Convert();

    QCOMPARE(window.answers.Unanswered(), 0);
    QVERIFY(window.answers.AllUsed());
    if (!notice) {
      QVERIFY(window.answers.Boxes().empty());
    } else {
      ExpectOnlyBox(window.answers, ApplicationTitle(), "Koniec", QMessageBox::NoIcon, {"OK"});
      // The notice must come after the last line, so the log already holds one line per record
      // when it appears.
      QCOMPARE(window.answers.Boxes().front().LogLines, records);
    }
    // An empty source still makes a destination, with 0 bytes.
    QCOMPARE(std::filesystem::file_size(destination), records * profile.RecordSize);
  }

  // Each row stops at a different check. The texts come from the constants of the checks
  // themselves, so a change of wording does not have to be repeated here.
  void checksStopTheRunWithTheirBoxes_data() {
    QTest::addColumn<bool>("chooseSource");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("chooseDestination");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing chosen: two equal placeholders") << false << false << false << QtText(kSamePathText);
    QTest::newRow("source missing") << true << false << true << QtText(kSourceMissingText);
    QTest::newRow("destination not chosen") << true << true << false << QtText(kNoDestinationText);
  }
  void checksStopTheRunWithTheirBoxes() {
    QFETCH(bool, chooseSource);
    QFETCH(bool, sourceExists);
    QFETCH(bool, chooseDestination);
    QFETCH(QString, text);
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    // With sourceExists false the path is still chosen in the window, but no file is there.
    if (sourceExists) testing::WriteBytes(source, Record(PurchaseProfile, 1, 1, 2011, "Z"));

    Window window("purchase-convert");
    if (chooseSource) window.Choose("btn_2", source);
    if (chooseDestination) window.Choose("btn_3", destination);
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));
    window.Convert();

    ExpectOnlyBox(window.answers, "Błąd", text, QMessageBox::Warning, {"OK"});
    QVERIFY(window.log->Lines().Empty());
    // A refused run must not create the destination.
    QVERIFY(!std::filesystem::exists(destination));
    // This is the text shown while no file is chosen. Used as a file name it would be a relative
    // path and end up in the current folder, so the test makes sure nothing appeared there.
    QVERIFY(!std::filesystem::exists(std::filesystem::current_path() / ".... WSKAŻ ..."));
  }

  void noticesOfTheRunComeAfterTheLinesBeforeThem() {
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    const TRecordProfile& profile = PurchaseProfile;
    Bytes fifty = Record(profile, 3, 1, 2011, "NR3");
    testing::TRecordBuilder(profile, fifty).VatEntry(0, 1.0, 0.5);  // VAT 50 % of the net: a rate without a slot
    // The two older records each put a line in the log before the third one brings up its notice.
    testing::WriteBytes(source, testing::Concat({Record(profile, 1, 12, 2010, "NR1"),
                                                 Record(profile, 2, 12, 2010, "NR2"), fifty}));

    Window window("purchase-convert");
    window.ChooseFiles(source, destination);
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));
    window.Convert();

    // The notice names the record by its number.
    ExpectOnlyBox(window.answers, ApplicationTitle(), "Error NR3", QMessageBox::NoIcon, {"OK"});
    // Two lines: when the box came up, the line of the record it is about had not been added yet.
    QCOMPARE(window.answers.Boxes().front().LogLines, 2);
    // After the box is closed the run finishes its record, so the log ends with NR3's line.
    QCOMPARE(LogLines(*window.log),
             QStringList({"b/z:01.12.2010 NR1", "b/z:02.12.2010 NR2", "zapis:03.01.2011 NR3"}));
  }

  void theCursorIsBusyDuringARunAndNeverUnderABox() {
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    testing::WriteBytes(source, Record(PurchaseExportProfile, 3, 1, 2011, "K/1"));
    // An existing destination brings up the overwrite question, so the run shows a box both before
    // and after its work.
    testing::WriteBytes(destination, Bytes{1});
    // Declared before the window, which is given a reference to it and must be destroyed first.
    TCursorWatchingFiles files;

    Window window("purchase-convert-export", files);
    window.ChooseFiles(source, destination);
    // Choosing the files must not leave a busy cursor behind, or the later checks would prove
    // nothing.
    QVERIFY(!WaitCursorShown());
    window.answers.Queue(ModalAnswers::Click(QMessageBox::Yes));  // the overwrite question
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));    // "Koniec"
    window.Convert();

    QCOMPARE(window.answers.Boxes().size(), std::size_t{2});
    for (const TSeenBox& box : window.answers.Boxes()) QVERIFY2(!box.BusyCursor, qPrintable(box.Text));
    // Exactly one creation, with the busy cursor already up.
    QCOMPARE(files.BusyAtCreate, std::vector<bool>{true});
    // Qt keeps override cursors on a stack; null means that each one set has been taken off again.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // A failure's report comes without it too, and the cursor is the window's own afterwards.
    testing::WriteBytes(source, Record(PurchaseExportProfile, 0, 0, 2011, "K/2"));
    // The destination exists from the first run, so the question comes again before the error
    // report.
    window.answers.Queue(ModalAnswers::Click(QMessageBox::Yes));
    window.answers.Queue(ModalAnswers::Press(Qt::Key_Return));
    window.Convert();
    // The list still holds the boxes of the first run, so the latest report is the last one.
    QCOMPARE(window.answers.Boxes().back().Text, QString("Invalid argument to date encode."));
    QVERIFY(!window.answers.Boxes().back().BusyCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  // One behaviour in both views: the label grows to the right with the whole path, and only the
  // window's edge cuts what passes it.
  void aLongPathIsShownWholeAndUsedWhole() {
    testing::ScratchFolder folder;
    // 120 letters and "-source.dat" make a name of 131 characters, within the usual limit of 255
    // but wider than the window.
    const std::string source = folder.Path(std::string(120, 's') + "-source.dat");
    const std::string destination = folder.Path("destination.dat");
    const Bytes record = Record(SalesProfile, 3, 1, 2011, "L/1", 5);
    testing::WriteBytes(source, record);

    Window window("sales-convert");
    window.ChooseFiles(source, destination);
    auto* label = window.form.findChild<QLabel*>("lbl_5");
    QCOMPARE(label->text(), QtText(source));
    // The label is exactly as wide as its text needs, so it does not shorten the path itself.
    QCOMPARE(label->width(), label->sizeHint().width());
    // Confirms that the path really runs past the edge; with a shorter one the test would not show
    // anything.
    QVERIFY(label->geometry().right() >= label->parentWidget()->width());
    QCOMPARE(window.PathText("lbl_6"), QtText(destination));

    window.Convert();
    QVERIFY(window.answers.Boxes().empty());
    // The conversion must use the full path and not the part in sight. The result proves that the
    // long-named source was found and read.
    QVERIFY(SameBytes(testing::ReadBytes(destination), WithItems(record, SalesProfile, 0)));

    // Resizing the window changes nothing of it.
    const QRect before = label->geometry();
    // Wide enough that the path now fits, which must neither move nor resize the label.
    window.form.resize(3000, window.form.height());
    QCOMPARE(label->text(), QtText(source));
    QCOMPARE(label->geometry(), before);
  }

  void everyLineOfALongRunReachesTheLogInOrder() {
    testing::ScratchFolder folder;
    const std::string source = folder.Path("source.dat");
    const std::string destination = folder.Path("destination.dat");
    constexpr int kRecords = 9000;  // lines in more than one of the log's blocks
    {
      std::vector<Bytes> records;
      // The identifier counts up while the month goes round from 1 to 12, so each line is unique
      // and a lost or swapped one is noticed. The year 2010 lies before the default cut-off, so
      // the records are logged as copied.
      for (int i = 0; i < kRecords; ++i) records.push_back(Record(TransferProfile, 1, 1 + i % 12, 2010, "N", i));
      testing::WriteBytes(source, testing::Concat(records));
    }

    Window window("transfer-convert");
    window.ChooseFiles(source, destination);
    window.Convert();

    QVERIFY(window.answers.Boxes().empty());
    const QStringList lines = LogLines(*window.log);
    QCOMPARE(lines.size(), kRecords);
    // Compared in a plain loop so that a failure names the line number and both texts.
    for (int i = 0; i < kRecords; ++i) {
      // The month is padded to two digits: i = 13 gives 1 + 13 % 12 = 2 and so "b/z:01.02.2010
      // 13N".
      const QString expected = QString("b/z:01.%1.2010 %2N").arg(1 + i % 12, 2, 10, QChar('0')).arg(i);
      if (lines[i] != expected) QFAIL(qPrintable(QString("line %1 is '%2', not '%3'").arg(i).arg(lines[i], expected)));
    }
    // The caret follows the last line, as after a line added to a memo, and the last line is in sight.
    QCOMPARE(window.log->State().Caret(), std::size_t{kRecords - 1});
    // The view is scrolled as far down as it goes.
    QCOMPARE(window.log->verticalScrollBar()->value(), window.log->verticalScrollBar()->maximum());
    QVERIFY(!window.log->LineRect(kRecords - 1).isEmpty());
    // bottom() is the last pixel row inside the rectangle, so staying below the viewport's height
    // means the line is not cut at the lower edge.
    QVERIFY(window.log->LineRect(kRecords - 1).bottom() < window.log->viewport()->height());
  }
};

// Creates the QApplication and runs the slots above, each data row as a test of its own.
QTEST_MAIN(ConversionThroughWindowTest)
#include "conversion_through_window_test.moc"
