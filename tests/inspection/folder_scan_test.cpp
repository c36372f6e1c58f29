// The check of one file and the walk through a folder: which program, how sure, what a run
// would do, and the files that could not be read.
#include "inspection/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "engine/bytes.h"
#include "engine/platform/forwarding_file_services.h"
#include "engine/run_error.h"
#include "tests/support/record_builder.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::inspection {
namespace {

using testing::Bytes;

const TEdition& EditionOf(std::string_view name) { return *FindEdition(name); }

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// The system's file services, but opening one file for reading fails as a file this user may
// not read fails; every opening is noted.
class TFailingFileServices final : public TForwardingFileServices {
 public:
  explicit TFailingFileServices(std::string unreadable)
      : TForwardingFileServices(SystemFileServices()), unreadable_(std::move(unreadable)) {}

  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    Opened.insert(path);
    if (path == unreadable_) throw TIoError(TIoErrorKind::AccessDenied, 13);
    return Wrapped().OpenForReading(path);
  }
  // The walk's files are opened where their names were resolved, without following a link: in
  // the system's final form of the path (Windows: \\?\C:\...), so the file is known by its name.
  std::unique_ptr<IFile> OpenForReadingNoLink(const std::string& path) override {
    Opened.insert(path);
    if (std::filesystem::path(path).filename() == std::filesystem::path(unreadable_).filename())
      throw TIoError(TIoErrorKind::AccessDenied, 13);
    return Wrapped().OpenForReadingNoLink(path);
  }
  std::unique_ptr<IFile> OpenExisting(const std::string& path) override {
    ADD_FAILURE() << "opened for writing: " << path;
    return Wrapped().OpenExisting(path);
  }

  std::set<std::string> Opened;

 private:
  std::string unreadable_;
};

// What a file's records say, counted here from its bytes: the run's figures for the records it
// handles, all of them or those before the one that stops it.
struct TExpected {
  std::uint64_t Records = 0;
  std::uint64_t Copied = 0;
  std::optional<TCalendarDate> Earliest, Latest;
};

TExpected CountedFrom(const Bytes& file, const TRecordProfile& profile, TCalendarDate cutoff,
                      std::uint64_t handled = std::numeric_limits<std::uint64_t>::max()) {
  TExpected expected;
  expected.Records = file.size() / profile.RecordSize;
  std::optional<std::int32_t> earliest, latest;
  for (std::uint64_t r = 0; r < std::min(expected.Records, handled); ++r) {
    const TPackedDate date = TPackedDate::Load(file.data() + r * profile.RecordSize + profile.DateOffset);
    if (IsBeforeCutoff(date, PackDate(cutoff))) ++expected.Copied;
    if (date.SignedValue() == 0) continue;
    if (!earliest || date.SignedValue() < *earliest) {
      earliest = date.SignedValue();
      expected.Earliest = TCalendarDate{date.Year, date.Month, date.Day};
    }
    if (!latest || date.SignedValue() > *latest) {
      latest = date.SignedValue();
      expected.Latest = TCalendarDate{date.Year, date.Month, date.Day};
    }
  }
  return expected;
}

class FolderScanTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteBytes(path, bytes);
    return path;
  }
  static Bytes Generated(std::string_view edition, std::uint64_t records, std::uint64_t trailing = 0) {
    return testing::GenerateRecordFile(*EditionOf(edition).Profile,
                                       {.Seed = 11, .Records = records, .TrailingBytes = trailing});
  }

  testing::ScratchFolder folder;
};

// Each file as the check window would list it.
TEST_F(FolderScanTest, EachKindOfFileAsTheCheckFindsIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    std::string name;
    std::function<Bytes()> make;
    TFitCertainty certainty;
    const char* program;  // nullptr: foreign
    const char* alsoFits;
    std::uint64_t trailing;
    std::optional<std::uint64_t> stopRecord;
    const char* stopText;
  };
  std::vector<TCase> cases;
  for (const TEdition& edition : Editions()) {
    cases.push_back({std::string(edition.ProgramName), [&edition] { return Generated(edition.ProgramName, 40); },
                     TFitCertainty::Sure, edition.ProgramName.data(), nullptr, 0, std::nullopt, nullptr});
  }
  const std::vector<TCase> others = {
      {"a part after the last record", [] { return Generated("sales-convert-export", 30, 17); }, TFitCertainty::Sure,
       "sales-convert-export", nullptr, 17, std::nullopt, nullptr},
      // A net amount that is no number stops the conversion; nothing in the first records' dates
      // or numbers speaks against the layout.
      {"the first record stops the run",
       [nan] {
         Bytes file = Generated("purchase-convert-export", 12);
         testing::RecordIn(*EditionOf("purchase-convert-export").Profile, file, 0)
             .Date({2012, 5, 5})
             .VatEntry(0, nan, 1.0);
         return file;
       },
       TFitCertainty::Sure, "purchase-convert-export", nullptr, 0, 1, "Invalid floating point operation"},
      // Past the records that tell the layout, a date that is none stops the run there.
      {"a record past the examined ones without a calendar date",
       [] {
         Bytes file = Generated("sales-convert", 30);
         testing::RecordIn(*EditionOf("sales-convert").Profile, file, 20).Date({2011, 2, 31});
         return file;
       },
       TFitCertainty::Sure, "sales-convert", nullptr, 0, 21, "Invalid argument to date encode"},
      // In the first records the same date speaks against every layout that finds it there.
      {"the first record without a calendar date",
       [] {
         Bytes file = Generated("transfer-convert", 12);
         testing::RecordIn(*EditionOf("transfer-convert").Profile, file, 0).Date({2011, 2, 31});
         return file;
       },
       TFitCertainty::None, nullptr, nullptr, 0, std::nullopt, nullptr},
      // 10054572 bytes are whole records of 4642 and of 4332 bytes; the date lies where both
      // layouts have it in the first record. The table's order names the first.
      {"whole records of two layouts that fit alike",
       [] {
         Bytes file(10054572, 0);
         PackDate({2011, 3, 5}).Store(file.data() + EditionOf("sales-convert").Profile->DateOffset);
         return file;
       },
       TFitCertainty::Alike, "transfer-convert", "sales-convert", 0, std::nullopt, nullptr},
      {"zeros: whole sales records, nothing told", [] { return Bytes(3 * 4642, 0); }, TFitCertainty::Untold,
       "sales-convert", nullptr, 0, std::nullopt, nullptr},
      {"one byte", [] { return Bytes{0x41}; }, TFitCertainty::None, nullptr, nullptr, 0, std::nullopt, nullptr},
      {"no byte", [] { return Bytes{}; }, TFitCertainty::None, nullptr, nullptr, 0, std::nullopt, nullptr},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  const TCheckSettings settings;  // the windows' starting values: cut-off 2011-01-01
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.make();
    const std::string path = Write("file.dat", file);
    TFailingFileServices files("");
    std::uint64_t lastProgress = 0;
    const TCheckedFile checked =
        CheckFile(path, "file.dat", settings, files, {}, [&](std::uint64_t bytes) { lastProgress = bytes; });
    EXPECT_EQ(checked.Path, path);
    EXPECT_EQ(checked.Name, "file.dat");
    EXPECT_EQ(checked.Certainty, c.certainty);
    EXPECT_EQ(checked.ReadFailure, "");
    EXPECT_FALSE(checked.Interrupted);
    EXPECT_EQ(checked.Size, file.size());
    EXPECT_LE(lastProgress, file.size());
    if (c.program == nullptr) {
      EXPECT_EQ(checked.Edition, nullptr);
      EXPECT_EQ(checked.Records, 0u);
      EXPECT_FALSE(checked.Earliest || checked.Stop);
      continue;
    }
    ASSERT_NE(checked.Edition, nullptr);
    EXPECT_EQ(checked.Edition->ProgramName, c.program);
    if (c.alsoFits != nullptr) {
      ASSERT_NE(checked.AlsoFits, nullptr);
      EXPECT_EQ(checked.AlsoFits->ProgramName, c.alsoFits);
    } else {
      EXPECT_EQ(checked.AlsoFits, nullptr);
    }
    const TRecordProfile& profile = *checked.Edition->Profile;
    const TExpected expected = CountedFrom(file, profile, settings.Cutoff,
                                           c.stopRecord ? *c.stopRecord - 1 : std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(checked.Records, expected.Records);
    EXPECT_EQ(checked.TrailingBytes, c.trailing);
    EXPECT_EQ(checked.Earliest, expected.Earliest);
    EXPECT_EQ(checked.Latest, expected.Latest);
    EXPECT_EQ(checked.Copied, expected.Copied);
    if (!c.stopRecord) {
      EXPECT_FALSE(checked.Stop);
      EXPECT_EQ(checked.Copied + checked.Converted, checked.Records);
      continue;
    }
    ASSERT_TRUE(checked.Stop);
    EXPECT_EQ(checked.Stop->Record, *c.stopRecord);
    EXPECT_EQ(checked.Stop->Text, c.stopText);
    EXPECT_EQ(checked.Copied + checked.Converted, *c.stopRecord - 1) << "the records before the one that stops";
  }
}

// The cut-off date splits the records between copied and converted as a run's would.
TEST_F(FolderScanTest, TheCutoffSplitsTheRecordsAsTheRunDoes) {
  const Bytes file = Generated("transfer-convert", 200);
  const std::string path = Write("transfer.dat", file);
  for (const TCalendarDate cutoff : {TCalendarDate{2011, 1, 1}, TCalendarDate{2012, 7, 1}, TCalendarDate{1990, 1, 1}}) {
    SCOPED_TRACE(PackedDateText(PackDate(cutoff), TDatePattern::Iso()));
    TCheckSettings settings;
    settings.Cutoff = cutoff;
    const TCheckedFile checked = CheckFile(path, "transfer.dat", settings, SystemFileServices());
    const TExpected expected = CountedFrom(file, *EditionOf("transfer-convert").Profile, cutoff);
    EXPECT_EQ(checked.Copied, expected.Copied);
    EXPECT_EQ(checked.Converted, 200 - expected.Copied);
  }
}

// A file that cannot be read is foreign, and says why; nothing else is known of it.
TEST_F(FolderScanTest, AFileThatCannotBeReadIsForeignWithItsReason) {
  const std::string unreadable = Write("unreadable.dat", Generated("sales-convert", 5));
  const struct {
    const char* name;
    std::string path;
    std::string failurePart;
  } rows[] = {
      {"not to be read by this user", unreadable, "File access denied"},
      {"gone", folder.Path("gone.dat"), "File not found"},
      // POSIX opens the folder and finds what it is; Windows refuses to open it.
      {"a folder", folder.Root().string(), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TFailingFileServices files(unreadable);
    const TCheckedFile checked = CheckFile(row.path, "x", TCheckSettings{}, files);
    EXPECT_EQ(checked.Certainty, TFitCertainty::None);
    EXPECT_EQ(checked.Edition, nullptr);
    EXPECT_EQ(checked.Size, 0u);
    EXPECT_EQ(checked.Records, 0u);
    EXPECT_FALSE(checked.ReadFailure.empty());
    EXPECT_NE(checked.ReadFailure.find(row.failurePart), std::string::npos) << checked.ReadFailure;
  }
}

// A file whose reading fails past its first megabyte, as a failing disk fails.
class TFailingReadServices final : public TForwardingFileServices {
 public:
  TFailingReadServices() : TForwardingFileServices(SystemFileServices()) {}
  std::unique_ptr<IFile> OpenForReading(const std::string& path) override {
    return std::make_unique<TFailingRead>(Wrapped().OpenForReading(path));
  }

 private:
  class TFailingRead final : public TForwardingFile {
   public:
    using TForwardingFile::TForwardingFile;
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      if (read_ >= 1024 * 1024) throw TIoError(TIoErrorKind::Other, 5);
      const std::size_t got = Wrapped().Read(buffer, count);
      read_ += got;
      return got;
    }

   private:
    std::uint64_t read_ = 0;
  };
};

// A piece in the middle of the file fails to be read: the file is one that cannot be read.
TEST_F(FolderScanTest, AReadThatFailsInTheMiddleOfTheFileIsAReadFailure) {
  const std::string path = Write("failing.dat", Generated("sales-convert", 1000));  // 4.6 MB: several pieces
  TFailingReadServices files;
  const TCheckedFile checked = CheckFile(path, "failing.dat", TCheckSettings{}, files);
  EXPECT_EQ(checked.ReadFailure, TIoError(TIoErrorKind::Other, 5).Text());
  EXPECT_EQ(checked.Edition, nullptr);
}

// A stop request ends the check between two records, with the counts of the records before.
TEST_F(FolderScanTest, AStopRequestEndsTheCheckBetweenRecords) {
  const std::string path = Write("big.dat", Generated("sales-convert", 700));  // 3.2 MB: several progress calls
  std::stop_source stop;
  std::uint64_t bytesAtStop = 0;
  std::uint64_t calls = 0;
  const TCheckedFile checked =
      CheckFile(path, "big.dat", TCheckSettings{}, SystemFileServices(), stop.get_token(), [&](std::uint64_t bytes) {
        ++calls;
        if (bytes < 1024 * 1024 || stop.stop_requested()) return;
        bytesAtStop = bytes;
        stop.request_stop();
      });
  ASSERT_GT(bytesAtStop, 0u);
  EXPECT_TRUE(checked.Interrupted);
  EXPECT_EQ(checked.Certainty, TFitCertainty::Sure);
  EXPECT_EQ(checked.Records, 700u);
  EXPECT_EQ(checked.Copied + checked.Converted, bytesAtStop / 4642) << "the records read before the request";
  EXPECT_FALSE(checked.Stop);
  EXPECT_GE(calls, 2u);

  // Asked before the file is opened: nothing is read past the head.
  std::stop_source early;
  early.request_stop();
  const TCheckedFile unread = CheckFile(path, "big.dat", TCheckSettings{}, SystemFileServices(), early.get_token());
  EXPECT_TRUE(unread.Interrupted);
  EXPECT_EQ(unread.Copied + unread.Converted, 0u);
}

class FolderWalkTest : public FolderScanTest {
 protected:
  // Files at each level below the scanned folder, one of them unreadable and one foreign.
  void SetUp() override {
    Write("b-sales.dat", Generated("sales-convert", 10));
    Write("a-purchase.dat", Generated("purchase-convert", 10, 5));
    Write("c-foreign.txt", Bytes(100, 'x'));
    Write("d-unreadable.dat", Generated("transfer-convert", 3));
    std::filesystem::create_directory(folder.Path("empty"));
    Write("level1/l1.dat", Generated("sales-convert-export", 4));
    Write("level1/level2/l2.dat", Generated("purchase-convert-export", 4));
    Write("level1/level2/level3/l3.dat", Generated("transfer-convert", 4));
  }

  static std::vector<std::string> NamesInOrder(const TFolderScan& scan) {
    std::vector<const TCheckedFile*> all;
    for (const TCheckedFile& file : scan.Fitting) all.push_back(&file);
    for (const TCheckedFile& file : scan.Foreign) all.push_back(&file);
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i]->Order, i) << "the walk's places are counted without a gap";
      names.push_back(all[i]->Name);
    }
    return names;
  }

  std::string Unreadable() const { return folder.Path("d-unreadable.dat"); }
};

TEST_F(FolderWalkTest, EveryFileTwoLevelsDeepInTheOrderOfTheirNames) {
  TFailingFileServices files(Unreadable());
  std::vector<TScanProgress> progress;
  const TFolderScan scan =
      ScanFolder(folder.Root().string(), TCheckSettings{}, files, {}, [&](const TScanProgress& p) { progress.push_back(p); });
  EXPECT_FALSE(scan.Cancelled);
  EXPECT_EQ(scan.SkippedNames, 0u);
  const std::string l1 = "level1" + kSeparator + "l1.dat";
  const std::string l2 = "level1" + kSeparator + "level2" + kSeparator + "l2.dat";
  EXPECT_EQ(NamesInOrder(scan), (std::vector<std::string>{"a-purchase.dat", "b-sales.dat", "c-foreign.txt",
                                                          "d-unreadable.dat", l1, l2}));
  ASSERT_EQ(scan.Fitting.size(), 4u);
  EXPECT_EQ(scan.Fitting[0].Edition->ProgramName, "purchase-convert");
  EXPECT_EQ(scan.Fitting[0].TrailingBytes, 5u);
  EXPECT_EQ(scan.Fitting[0].Path, folder.Path("a-purchase.dat"));
  EXPECT_EQ(scan.Fitting[2].Edition->ProgramName, "sales-convert-export");
  EXPECT_EQ(scan.Fitting[3].Edition->ProgramName, "purchase-convert-export");
  ASSERT_EQ(scan.Foreign.size(), 2u);
  EXPECT_EQ(scan.Foreign[0].ReadFailure, "");
  EXPECT_EQ(scan.Foreign[1].ReadFailure, "File access denied");
  EXPECT_FALSE(std::ranges::any_of(files.Opened, [](const std::string& path) { return path.ends_with("l3.dat"); }))
      << "the third level is not looked into";

  // Each file's start and end at least, in the walk's order, the count going up.
  ASSERT_GE(progress.size(), 12u);
  EXPECT_EQ(progress.front().FilesDone, 0u);
  EXPECT_EQ(progress.front().CurrentName, "a-purchase.dat");
  EXPECT_EQ(progress.front().CurrentSize, 10 * 3941u + 5);
  EXPECT_EQ(progress.back().FilesDone, 6u);
  EXPECT_EQ(progress.back().CurrentName, l2);
}

TEST_F(FolderWalkTest, OneFileAnEmptyFolderAndAFolderThatIsNotThere) {
  const TFolderScan one = ScanFolder(folder.Path("b-sales.dat"), TCheckSettings{}, SystemFileServices());
  ASSERT_EQ(one.Fitting.size(), 1u);
  EXPECT_EQ(one.Fitting[0].Name, "b-sales.dat");
  EXPECT_EQ(one.Fitting[0].Records, 10u);
  EXPECT_TRUE(one.Foreign.empty());

  const TFolderScan empty = ScanFolder(folder.Path("empty"), TCheckSettings{}, SystemFileServices());
  EXPECT_TRUE(empty.Fitting.empty() && empty.Foreign.empty());
  EXPECT_EQ(empty.SkippedNames, 0u);
  EXPECT_FALSE(empty.Cancelled);

  const std::string missing = folder.Path("no such folder");
  try {
    ScanFolder(missing, TCheckSettings{}, SystemFileServices());
    ADD_FAILURE() << "a missing folder was scanned";
  } catch (const TRunError& failure) {
    EXPECT_NE(failure.Text().find(missing), std::string::npos) << failure.Text();
    EXPECT_NE(failure.Text().find("cannot be listed"), std::string::npos) << failure.Text();
  }
}

// A stop request from the progress line: between files, or inside one (that file is left out).
TEST_F(FolderWalkTest, ACancelledScanKeepsWhatItHad) {
  Write("b-sales.dat", Generated("sales-convert", 500));  // 2.3 MB: a progress call inside it
  const struct {
    const char* name;
    std::function<bool(const TScanProgress&)> stopWhen;
    std::vector<std::string> listed;
  } rows[] = {
      {"after the second file", [](const TScanProgress& p) { return p.FilesDone == 2; },
       {"a-purchase.dat", "b-sales.dat"}},
      {"inside the second file",
       [](const TScanProgress& p) { return p.CurrentName == "b-sales.dat" && p.CurrentBytesRead >= 1024 * 1024; },
       {"a-purchase.dat"}},
      {"before the first", [](const TScanProgress&) { return true; }, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::stop_source stop;
    const TFolderScan scan = ScanFolder(folder.Root().string(), TCheckSettings{}, SystemFileServices(),
                                        stop.get_token(), [&](const TScanProgress& p) {
                                          if (row.stopWhen(p)) stop.request_stop();
                                        });
    EXPECT_TRUE(scan.Cancelled);
    EXPECT_EQ(NamesInOrder(scan), row.listed);
    for (const TCheckedFile& file : scan.Fitting) EXPECT_FALSE(file.Interrupted) << file.Name;
  }
}

}  // namespace
}  // namespace tolmar::inspection
