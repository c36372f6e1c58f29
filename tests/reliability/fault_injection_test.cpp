// Every failure of the file layer, at every stage of a run, in every edition: the exact text, the
// destination holding exactly the whole records before the failure, the source untouched, and
// both files closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "engine/run_error.h"
#include "tests/support/memory_files.h"
#include "tests/reliability/sample_records.h"
#include "tests/support/edition_params.h"
#include "tests/support/test_support.h"

namespace tolmar {

namespace {

using testing::Bytes;
using testing::MemoryFileServices;
using testing::TFault;
using testing::TFileOp;
using testing::kOsDiskFull;
using testing::kOsSharingViolation;

// These references give short names to the two paths the run fixtures share. PutRunFiles and the
// journal entries built below use the same paths, so a fault aimed at either name meets the file
// the run really opens.
const std::string& kSource = testing::kRunSource;
const std::string& kDestination = testing::kRunDestination;

// Builds a fault that makes one operation fail outright. The call number counts from 1 and only
// calls of that operation on that path: Read, kSource, 4 lets three reads through and fails the
// fourth. Faults that cut a transfer short, resize a file or play another program are written out
// in place instead, because they need other fields.
TFault Fails(TFileOp op, const std::string& path, std::uint64_t call, TIoErrorKind kind, int osCode) {
  return TFault{.Op = op, .Path = path, .Call = call, .Fail = kind, .OsCode = osCode};
}

// Where an operation ("Flush out/destination.dat") first came in the journal; its size when never.
std::size_t PlaceOf(const std::vector<std::string>& journal, const std::string& operation) {
  // Returning the size for a missing entry lets callers test presence and order with one
  // comparison: a place below journal.size() means the operation came, and a missing operation
  // sorts after those that did.
  return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), operation) - journal.begin());
}

// What one run left behind, copied out of its host so that it can be compared after the host is
// gone.
struct TOutcome {
  TRunSummary Summary;
  std::vector<std::string> Lines;
  std::vector<std::string> Notices;
};

// Runs once per edition. The fixture first makes an undisturbed run and keeps its destination and
// its lines. The tests then compare a disturbed run with a prefix of that result, so no expected
// record bytes are spelled out here.
class FaultInjectionTest : public ::testing::TestWithParam<TEdition> {
 protected:
  // The reference run gets its own file services, so that its calls do not use up the call numbers
  // or fill the journal of the files member, which the test bodies add faults to.
  void SetUp() override {
    testing::PutRunFiles(files, source);
    MemoryFileServices clean;
    testing::PutRunFiles(clean, source);
    const TOutcome reference = Run(clean);
    // Without a completed reference the comparisons in the tests would mean nothing, so this and
    // the two size checks below are fatal and stop the test before its body.
    ASSERT_TRUE(reference.Summary.Completed) << reference.Summary.FailureText;
    cleanDestination = *clean.Contents(kDestination);
    cleanLines = reference.Lines;
    // Ties the record count to the bytes: the prefixes taken later are multiples of recordSize and
    // rely on the destination being whole records with nothing before, between or after them.
    ASSERT_EQ(cleanDestination.size(), testing::kSampleRecordCount * recordSize);
    ASSERT_EQ(cleanLines.size(), testing::kSampleRecordCount);
  }

  // Runs the sample conversion with the same cutoff, rules and date pattern as the reference,
  // which is what makes the bytes comparable. No opening is given, so the default applies, and the
  // fault table relies on that default reaching the destination through OpenOrCreate.
  TOutcome Run(MemoryFileServices& services, const TRemapRule& rule1 = testing::kSampleRule1) {
    testing::RecordingHost host;
    host.Cutoff = testing::kSampleCutoff;
    TOutcome outcome;
    outcome.Summary = RunConversion(kSource, kDestination, profile, rule1, testing::kSampleRule2, TDatePattern::Iso(),
                                    host, services);
    outcome.Lines = host.Lines;
    outcome.Notices = host.Notices;
    return outcome;
  }

  // What every run promises, however it ended: the source as it was and never written, no
  // handle left open or used after its close, every handle closed, and the destination (when
  // expected) exactly the first `written` records of an undisturbed run.
  void ExpectPromisesKept(const TOutcome& outcome, MemoryFileServices& services, std::optional<std::size_t> written,
                          std::size_t lines, const Bytes* sourceAfter = nullptr) {
    // A null sourceAfter means the source must still be the sample. A caller whose fault resizes
    // the source passes the resized bytes. The count of changes below must be 0 even then, because
    // it stands for what the run itself did.
    EXPECT_EQ(services.Contents(kSource), sourceAfter ? *sourceAfter : source) << "the source changed";
    EXPECT_EQ(services.Changes(kSource), 0) << "the source was written or cut";
    EXPECT_EQ(services.OpenHandles(), 0) << "a file was left open";
    EXPECT_EQ(services.CallsAfterClose(), 0) << "a file was used after its close";
    // This catches what the count of open handles alone could miss: a handle that was let go
    // without an explicit Close, whose failure would then go unreported.
    EXPECT_EQ(services.CloseCalls(), services.HandlesOpened()) << "a file was dropped without being closed";
    // The two kinds of nothing differ: nullopt means that no destination may exist, while 0 means
    // it was created and must be empty. With written at 2, the first 2 * recordSize bytes of the
    // reference are expected and nothing after them.
    if (written) {
      const Bytes expected(cleanDestination.begin(),
                           cleanDestination.begin() + static_cast<std::ptrdiff_t>(*written * recordSize));
      EXPECT_EQ(services.Contents(kDestination), expected) << "the destination is not the records before the failure";
      EXPECT_EQ(outcome.Summary.RecordsWritten, *written);
    } else {
      EXPECT_EQ(services.Contents(kDestination), std::nullopt) << "the destination was created";
    }
    // Records that stay in the destination are flushed to the disk before it is closed, however
    // the run ended.
    if (outcome.Summary.RecordsWritten > 0) {
      const std::vector<std::string>& journal = services.Journal();
      // PlaceOf gives the journal's size when there was no flush, so the first check below fails
      // in that case, and the second compares the first flush with the first close.
      const std::size_t flushed = PlaceOf(journal, "Flush " + kDestination);
      EXPECT_LT(flushed, journal.size()) << "the records written were never flushed";
      EXPECT_LT(flushed, PlaceOf(journal, "Close " + kDestination)) << "the destination was closed before its flush";
    }
    // Guards the iterator arithmetic on the next line, which would run past the end of cleanLines
    // if a caller asked for more lines than the reference has.
    ASSERT_LE(lines, cleanLines.size());
    // Lines and records are counted apart because a record's line reaches the host before its
    // write. When the third write fails, three lines were shown but only two records are kept.
    EXPECT_EQ(outcome.Lines, std::vector<std::string>(cleanLines.begin(), cleanLines.begin() + static_cast<std::ptrdiff_t>(lines)));
    const bool completionNotice = std::find(outcome.Notices.begin(), outcome.Notices.end(),
                                            std::string(kCompletionNoticeText)) != outcome.Notices.end();
    // The notice depends on two things: the run must have completed and the edition must show it
    // at all. A failed run must not show it, and neither must a completed one in an edition
    // without it.
    EXPECT_EQ(completionNotice, outcome.Summary.Completed && profile.ShowCompletionNotice);
  }

  // The members are initialised in the order they are declared, and recordSize and source are both
  // computed from profile, so profile has to stay first.
  const TRecordProfile& profile = *GetParam().Profile;
  const std::size_t recordSize = profile.RecordSize;
  const Bytes source = testing::SampleSource(profile);
  MemoryFileServices files;
  Bytes cleanDestination;
  std::vector<std::string> cleanLines;
};

// One row of the fault table: the faults to inject and the state they must leave. A row may hold
// several faults, for a failure that is followed by a second one during the clean-up.
struct FaultCase {
  const char* name;
  std::vector<TFault> faults;
  std::string text;                   // empty: the run ends normally
  std::optional<std::size_t> written;  // records in the destination; nullopt: it is never created
  // The lines the host has received by the end. It equals written when the failure comes before
  // the record's line or after the last record, and is one more when the record's write fails.
  std::size_t lines;
};

// The record size r comes in as a parameter because cuts and short transfers are measured in
// records, and its value depends on the edition. The sample holds four records, so a row that
// expects 4 fails only after the last one was written.
std::vector<FaultCase> FileLayerFaults(std::size_t r) {
  using K = TIoErrorKind;
  using namespace testing;
  const std::string changed(kSourceChangedText);
  // The call numbers follow the loop: the size is asked and a record read once per round, so a
  // fault on the third Size or Read leaves two records. A source that has shrunk gives the changed
  // text, while a read that comes back short from a file of unchanged size gives "Read beyond end
  // of file". A short write counts as a full disk, and its part of a record is cut off again.
  // Where two faults follow each other, the text is that of the first.
  return {
      {"source not found", {Fails(TFileOp::OpenExisting, kSource, 1, K::FileNotFound, kOsFileNotFound)},
       "File not found", std::nullopt, 0},
      {"source folder gone", {Fails(TFileOp::OpenExisting, kSource, 1, K::InvalidFilename, kOsPathNotFound)},
       "Invalid filename", std::nullopt, 0},
      {"no handle left for the source", {Fails(TFileOp::OpenExisting, kSource, 1, K::TooManyOpenFiles, kOsTooManyOpenFiles)},
       "Too many open files", std::nullopt, 0},
      {"source read-only", {Fails(TFileOp::OpenExisting, kSource, 1, K::AccessDenied, kOsAccessDenied)},
       "File access denied", std::nullopt, 0},
      {"source held by a program that does not share it", {Fails(TFileOp::OpenExisting, kSource, 1, K::Other, kOsSharingViolation)},
       "I/O error 32", std::nullopt, 0},
      {"destination may not be created", {Fails(TFileOp::OpenOrCreate, kDestination, 1, K::AccessDenied, kOsAccessDenied)},
       "File access denied", std::nullopt, 0},
      {"no handle left for the destination",
       {Fails(TFileOp::OpenOrCreate, kDestination, 1, K::TooManyOpenFiles, kOsTooManyOpenFiles)},
       "Too many open files", std::nullopt, 0},
      {"destination's identity unreadable", {Fails(TFileOp::Identity, kDestination, 1, K::Other, 1117)},
       "I/O error 1117", 0, 0},
      {"destination cannot be emptied", {Fails(TFileOp::Truncate, kDestination, 1, K::Other, kOsLockViolation)},
       "I/O error 33", 0, 0},
      {"source size unreadable before the third record", {Fails(TFileOp::Size, kSource, 3, K::Other, 1117)},
       "I/O error 1117", 2, 2},
      {"source cut inside the third record just before it is read",
       {TFault{.Op = TFileOp::Read, .Path = kSource, .Call = 3, .Resize = 2 * r + r / 2}}, changed, 2, 2},
      {"source cut after the second record just before the third is read",
       {TFault{.Op = TFileOp::Read, .Path = kSource, .Call = 3, .Resize = 2 * r}}, changed, 2, 2},
      {"a read brings one byte less", {TFault{.Op = TFileOp::Read, .Path = kSource, .Call = 2, .Transfer = r - 1}},
       "Read beyond end of file", 1, 1},
      {"a read fails", {Fails(TFileOp::Read, kSource, 4, K::Other, 23)}, "I/O error 23", 3, 3},
      {"source cut to two records between records", {TFault{.Op = TFileOp::Size, .Path = kSource, .Call = 3, .Resize = 2 * r}},
       changed, 2, 2},
      {"source cut to part of a record between records",
       {TFault{.Op = TFileOp::Size, .Path = kSource, .Call = 2, .Resize = r + r / 2}}, changed, 1, 1},
      {"source grown by part of a record between records",
       {TFault{.Op = TFileOp::Size, .Path = kSource, .Call = 2, .Resize = 4 * r + r / 2}}, changed, 4, 4},
      {"source cut at its end as the run asks it again",
       {TFault{.Op = TFileOp::State, .Path = kSource, .Call = 2, .Resize = 3 * r}}, changed, 4, 4},
      {"source's state unreadable at the end", {Fails(TFileOp::State, kSource, 2, K::Other, 1117)}, "I/O error 1117", 4, 4},
      {"a write stores half a record", {TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 3, .Transfer = r / 2}},
       "Disk full", 2, 3},
      {"a write stores one byte less", {TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 4, .Transfer = r - 1}},
       "Disk full", 3, 4},
      {"the first write stores nothing", {TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 1, .Transfer = 0}},
       "Disk full", 0, 1},
      {"a write fails with a full disk", {Fails(TFileOp::Write, kDestination, 2, K::DiskFull, kOsDiskFull)},
       "Disk full", 1, 2},
      {"a write fails after storing part of the record",
       {TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 4, .Transfer = 100, .Fail = K::Other, .OsCode = 1117}},
       "I/O error 1117", 3, 4},
      {"a write meets a locked region", {Fails(TFileOp::Write, kDestination, 1, K::Other, kOsLockViolation)},
       "I/O error 33", 0, 1},
      {"closing the source fails", {Fails(TFileOp::Close, kSource, 1, K::Other, 1117)}, "I/O error 1117", 4, 4},
      {"closing the destination fails", {Fails(TFileOp::Close, kDestination, 1, K::DiskFull, kOsDiskFull)},
       "Disk full", 4, 4},
      {"flushing the destination finds the disk full", {Fails(TFileOp::Flush, kDestination, 1, K::DiskFull, kOsDiskFull)},
       "Disk full", 4, 4},
      {"flushing the destination meets an I/O error", {Fails(TFileOp::Flush, kDestination, 1, K::Other, 1117)},
       "I/O error 1117", 4, 4},
      {"a write fails, then flushing the records before it fails too",
       {Fails(TFileOp::Write, kDestination, 3, K::DiskFull, kOsDiskFull), Fails(TFileOp::Flush, kDestination, 1, K::Other, 1117)},
       "Disk full", 2, 3},
      {"a read fails, then flushing the records before it fails too",
       {Fails(TFileOp::Read, kSource, 3, K::Other, 23), Fails(TFileOp::Flush, kDestination, 1, K::DiskFull, kOsDiskFull)},
       "I/O error 23", 2, 2},
  };
}

TEST_P(FaultInjectionTest, EachFailureOfTheFileLayerKeepsThePromises) {
  for (const FaultCase& c : FileLayerFaults(recordSize)) {
    SCOPED_TRACE(c.name);
    // Fresh services for each row, because call numbers, journal and handle counts add up over the
    // life of the object and would carry over into the next row.
    MemoryFileServices services;
    testing::PutRunFiles(services, source);
    for (const TFault& fault : c.faults) services.AddFault(fault);

    // Where another program cuts or grows the source, that is what the source must be afterwards.
    Bytes sourceAfter = source;
    // Mirrors the resize on a copy. A cut to 2 * r keeps the first two records; growth to 4 * r +
    // r / 2 appends half a record of kGrownByte, which must be the byte the memory files fill with
    // or the comparison fails.
    for (const TFault& fault : c.faults)
      if (fault.Path == kSource && fault.Resize) sourceAfter.resize(*fault.Resize, testing::kGrownByte);

    const TOutcome outcome = Run(services);

    EXPECT_EQ(outcome.Summary.Completed, c.text.empty());
    EXPECT_EQ(outcome.Summary.FailureText, c.text);
    // sourceAfter is passed in each row; where no fault resizes the source it is still an exact
    // copy of the sample.
    ExpectPromisesKept(outcome, services, c.written, c.lines, &sourceAfter);
  }
}

// The source is opened before the destination, so a source that cannot be opened must cost the
// user nothing: an existing destination keeps its 5000 bytes.
TEST_P(FaultInjectionTest, AFailedSourceLeavesTheDestinationUntouched) {
  files.AddFault(Fails(TFileOp::OpenExisting, kSource, 1, TIoErrorKind::Other, kOsSharingViolation));
  files.PutFile(kDestination, Bytes(5000, 0x77));
  const TOutcome outcome = Run(files);
  EXPECT_EQ(outcome.Summary.FailureText, "I/O error 32");
  EXPECT_EQ(files.Contents(kDestination), Bytes(5000, 0x77));
  EXPECT_EQ(files.Changes(kDestination), 0);
  // The journal is searched as well because opening a file without writing to it would leave both
  // its contents and its count of changes as they were.
  for (const std::string& operation : files.Journal())
    EXPECT_EQ(operation.find("OpenOrCreate"), std::string::npos) << "the destination was opened: " << operation;
}

TEST_P(FaultInjectionTest, AReplacedDestinationLosesItsOldBytesEvenWhenTheRunFails) {
  // The old file is longer than the one record that survives, so bytes left over from it would
  // show up. The second write stores only 10 bytes, and the destination must end as exactly one
  // record: neither those 10 bytes nor an old 0x77 may remain.
  files.PutFile(kDestination, Bytes(3 * recordSize + 7, 0x77));
  files.AddFault(TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 2, .Transfer = 10});
  const TOutcome outcome = Run(files);
  EXPECT_EQ(outcome.Summary.FailureText, "Disk full");
  ExpectPromisesKept(outcome, files, 1, 2);
}

// A run that would have completed, but another program changed one of its files meanwhile: the
// run says which and what, and keeps the whole records it wrote, as for any failure.
TEST_P(FaultInjectionTest, AFileAnotherProgramChangedFailsARunThatWouldHaveCompleted) {
  using testing::TOtherProgram;
  struct Case {
    const char* name;
    TFault fault;
    TChangedFile changed;
    const char* detail;  // what the run says changed, from its start
  };
  // The faults strike in the middle of the run or at the flush, but do not make an operation fail.
  // The run can only notice them by asking about the files again at its end.
  const Case cases[] = {
      {"source written into, its size kept",
       {.Op = TFileOp::Size, .Path = kSource, .Call = 3, .Other = TOtherProgram::Writes}, TChangedFile::Source,
       "it was written into while it was read"},
      {"source's name given to another file",
       {.Op = TFileOp::Size, .Path = kSource, .Call = 3, .Other = TOtherProgram::Replaces}, TChangedFile::Source,
       "its name leads to another file now"},
      {"source deleted", {.Op = TFileOp::Size, .Path = kSource, .Call = 3, .Other = TOtherProgram::Deletes},
       TChangedFile::Source, "no file is under its name any more"},
      {"destination deleted", {.Op = TFileOp::Write, .Path = kDestination, .Call = 2, .Other = TOtherProgram::Deletes},
       TChangedFile::Destination, "it was deleted while it was written"},
      {"destination's name given to another file",
       {.Op = TFileOp::Write, .Path = kDestination, .Call = 2, .Other = TOtherProgram::Replaces},
       TChangedFile::Destination, "its name leads to another file now"},
      // Asked after the flush: another program's change up to it is seen.
      {"destination cut before its flush", {.Op = TFileOp::Flush, .Path = kDestination, .Call = 1, .Resize = 0},
       TChangedFile::Destination, "its size is 0 bytes, not the "},
      {"destination grown before its flush",
       {.Op = TFileOp::Flush, .Path = kDestination, .Call = 1, .Resize = 300000}, TChangedFile::Destination,
       "its size is 300000 bytes, not the "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileServices services;
    testing::PutRunFiles(services, source);
    services.AddFault(c.fault);
    const TOutcome outcome = Run(services);
    EXPECT_FALSE(outcome.Summary.Completed);
    // A destination that is still there with the wrong size has its own text, unlike one that was
    // deleted or whose name now leads elsewhere.
    const bool resized = c.fault.Resize && c.changed == TChangedFile::Destination;
    EXPECT_EQ(outcome.Summary.FailureText, c.changed == TChangedFile::Source ? kSourceChangedText
                                           : resized                         ? kDestinationChangedText
                                                                             : kDestinationGoneText);
    EXPECT_EQ(outcome.Summary.Changed, c.changed);
    // Only the beginning is compared, because the size details go on with the expected number of
    // bytes, which differs between editions.
    EXPECT_TRUE(outcome.Summary.ChangeDetail.starts_with(c.detail)) << outcome.Summary.ChangeDetail;
    // The whole sample is written even when the change came at the third Size call, since the run
    // notices it only after the last record.
    EXPECT_EQ(outcome.Summary.RecordsWritten, testing::kSampleRecordCount);
    EXPECT_EQ(outcome.Lines, cleanLines);
    EXPECT_EQ(std::count(outcome.Notices.begin(), outcome.Notices.end(), std::string(kCompletionNoticeText)), 0);
    EXPECT_EQ(services.Changes(kSource), 0) << "the source was written or cut";
    EXPECT_EQ(services.OpenHandles(), 0);
    EXPECT_EQ(services.CloseCalls(), services.HandlesOpened());
    // The full contents are compared only when the source was changed. In the other rows the other
    // program has altered what is under the destination's name, so at most its size can be
    // foretold.
    if (c.changed == TChangedFile::Source) {
      EXPECT_EQ(services.Contents(kDestination), cleanDestination) << "the records written were not kept";
    }
    // What is past the records written is cut; a destination cut shorter is never filled with zeros.
    if (resized) {
      // The smaller of the two sizes is expected: a cut to 0 stays at 0, and a growth to 300000 is
      // cut back to the records written, provided they take up less than that.
      EXPECT_EQ(services.Contents(kDestination)->size(), std::min<std::size_t>(*c.fault.Resize, cleanDestination.size()));
    }
  }
}

// A run stopped between two records says how many the destination holds: another program that
// cut it or grew it before the flush makes that untrue, and the stopped run says so as well.
TEST_P(FaultInjectionTest, AStoppedRunAsksTheDestinationsSizeToo) {
  // Asks for a stop as soon as the recorded Done holds two entries, which ends the run after two
  // of the four records and so takes it down the interrupted path instead of the completed one.
  struct StoppingHost final : testing::RecordingHost {
    bool StopRequested() override { return Done.size() >= 2; }
  };
  struct Case {
    const char* name;
    std::optional<std::uint64_t> resize;  // before the flush
    std::uint64_t kept;                   // bytes the destination holds in the end
  };
  const Case cases[] = {
      {"left alone: the two records written", std::nullopt, 2 * recordSize},
      {"cut to one record", recordSize, recordSize},
      {"grown by a record: cut back to the two", 3 * recordSize, 2 * recordSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileServices services;
    testing::PutRunFiles(services, source);
    // The resize is tied to the first flush, which comes after the last write, so the run has no
    // later write that could hide the changed size.
    if (c.resize) services.AddFault({.Op = TFileOp::Flush, .Path = kDestination, .Call = 1, .Resize = c.resize});
    StoppingHost host;
    host.Cutoff = testing::kSampleCutoff;
    const TRunSummary summary = RunConversion(kSource, kDestination, profile, testing::kSampleRule1,
                                              testing::kSampleRule2, TDatePattern::Iso(), host, services);
    // The run still counts as interrupted when the destination was changed: the change is reported
    // in addition to the stop and does not replace it.
    EXPECT_TRUE(summary.Interrupted);
    EXPECT_FALSE(summary.Completed);
    EXPECT_EQ(summary.RecordsWritten, 2u);
    EXPECT_EQ(summary.Changed, c.resize ? TChangedFile::Destination : TChangedFile::None);
    // A stop by itself is no failure, so an undisturbed stopped run has an empty text although
    // Completed is false.
    EXPECT_EQ(summary.FailureText, c.resize ? std::string(kDestinationChangedText) : std::string());
    EXPECT_EQ(services.Contents(kDestination)->size(), c.kept);
    EXPECT_EQ(services.OpenHandles(), 0);
  }
}

TEST_P(FaultInjectionTest, WhenCuttingBackFailsTooTheFirstFailureIsReportedAndBothFilesAreClosed) {
  // The operating system refuses to drop the half record: nothing more can be done than to
  // say what happened first and let go of both files.
  files.AddFault(TFault{.Op = TFileOp::Write, .Path = kDestination, .Call = 3, .Transfer = 10});
  // The first Truncate empties the destination at the start of the run. The second is the one that
  // should drop the 10 bytes of the third record, so the fault has to wait for call 2.
  files.AddFault(Fails(TFileOp::Truncate, kDestination, 2, TIoErrorKind::Other, 1117));
  const TOutcome outcome = Run(files);
  EXPECT_EQ(outcome.Summary.FailureText, "Disk full");
  // Two whole records and the 10 bytes that could not be cut off. This is the one ending in these
  // tests where part of a record stays in the destination.
  EXPECT_EQ(files.Contents(kDestination)->size(), 2 * recordSize + 10);
  EXPECT_EQ(files.OpenHandles(), 0);
  // One close for each file: the failed clean-up must neither skip a close nor cause a second one.
  EXPECT_EQ(files.CloseCalls(), 2);
  EXPECT_EQ(files.Contents(kSource), source);
}

// Here the file layer works and the conversion of a record fails. The records before it must be
// kept and both files closed, just as after an I/O failure.
TEST_P(FaultInjectionTest, AFailingStepClosesBothFilesAfterTheRecordsBeforeIt) {
  struct Case {
    const char* name;
    Bytes source;
    TRemapRule rule1;
    std::string text;
    std::size_t written;
  };
  // Offsets of 2 * recordSize lead into the third record, so two good records come before the bad
  // one. The damage is done to copies, which leaves the fixture's source fit for the other rows.
  Bytes badDate = source;
  badDate[2 * recordSize + profile.DateOffset] = 0;  // 00 00 DB 07: not 0 and not a date
  badDate[2 * recordSize + profile.DateOffset + 1] = 0;
  std::vector<Case> cases = {{"third record not a date", badDate, testing::kSampleRule1, "Invalid argument to date encode", 2}};
  // Only editions with this field can be given a bad amount in the source. The others reach the
  // same error through a rule value too large to round, which first matters in the second record,
  // hence one record written instead of two.
  if (profile.VatSummaryOffset) {
    Bytes nan = source;
    testing::PutDouble(nan, 2 * recordSize + *profile.VatSummaryOffset, std::numeric_limits<double>::quiet_NaN());
    cases.push_back({"a not-a-number amount in the third record", nan, testing::kSampleRule1,
                     "Invalid floating point operation", 2});
  } else {
    cases.push_back({"a rule that cannot be rounded", source, TRemapRule{4, 1e30L}, "Invalid floating point operation", 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileServices services;
    testing::PutRunFiles(services, c.source);
    testing::RecordingHost host;
    const TRunSummary summary = RunConversion(kSource, kDestination, profile, c.rule1, testing::kSampleRule2,
                                              TDatePattern::Iso(), host, services);
    EXPECT_EQ(summary.FailureText, c.text);
    // The reference was made with the sample rule, yet it also serves the row with the huge rule
    // value, because the record before the failure comes out the same under both.
    EXPECT_EQ(services.Contents(kDestination),
              Bytes(cleanDestination.begin(), cleanDestination.begin() + static_cast<std::ptrdiff_t>(c.written * recordSize)));
    // As many lines as records: the conversion fails before the record's line is shown, unlike a
    // failed write, which comes after it.
    EXPECT_EQ(host.Lines, std::vector<std::string>(cleanLines.begin(), cleanLines.begin() + static_cast<std::ptrdiff_t>(c.written)));
    EXPECT_EQ(services.Contents(kSource), c.source);
    EXPECT_EQ(services.OpenHandles(), 0);
    EXPECT_EQ(services.CloseCalls(), 2);
  }
}

// Notes how far the destination had been flushed when the completion notice came.
class FlushWatchingHost final : public testing::RecordingHost {
 public:
  // Keeps a reference to the services, so they have to outlive the host. The test declares them
  // first for that reason.
  explicit FlushWatchingHost(MemoryFileServices& files) : files_(files) {}
  void ShowNotice(std::string_view text) override {
    // Stores a copy of the journal as it is at this moment, since the journal grows with later
    // calls. The base class is still called afterwards, so the notice is recorded as usual.
    if (text == kCompletionNoticeText) journalAtCompletion = files_.Journal();
    RecordingHost::ShowNotice(text);
  }
  // Stays empty when no completion notice came, which the test uses to tell a missing notice from
  // one that came too early.
  std::optional<std::vector<std::string>> journalAtCompletion;

 private:
  MemoryFileServices& files_;
};

// What the file services did to the destination once its records were written: the flushes and
// the close, in order.
std::vector<std::string> DestinationEnding(const std::vector<std::string>& journal) {
  std::vector<std::string> ending;
  for (const std::string& operation : journal) {
    // Whole entries are compared, so "Flush " does not also match a "FlushFolder " entry, and the
    // source's own close is left out because its path differs.
    for (const char* op : {"Flush ", "FlushFolder ", "FlushFileSystem ", "Close "})
      if (operation == op + kDestination) ending.push_back(operation);
  }
  return ending;
}

TEST_P(FaultInjectionTest, TheDestinationIsOnTheDiskBeforeTheRunSaysItIsDone) {
  using K = TIoErrorKind;
  // The entries expected in the journal. An operation is entered there even when it fails, which
  // is why a row whose folder flush fails still lists it in its ending.
  const std::string flush = "Flush " + kDestination, entry = "FlushFolder " + kDestination,
                    close = "Close " + kDestination, fileSystem = "FlushFileSystem " + kDestination;
  struct Case {
    const char* name;
    TDestinationOpening opening;
    std::vector<TFault> faults;
    std::string text;  // empty: the run completes
    std::vector<std::string> ending;
    bool folderOpens = true;  // false: the folder cannot be opened to be flushed (a drop box)
  };
  // The rows follow one chain: the data is flushed first, then, for a new file only, its folder
  // entry, and the whole file system only when the folder cannot be opened. A failed data flush
  // ends the chain, but the close comes last in each row.
  const std::vector<Case> cases = {
      {"a replaced destination: its data, its entry is old", TDestinationOpening::Replace, {}, "", {flush, close}},
      {"a new destination: its data and its folder entry", TDestinationOpening::CreateNew, {}, "", {flush, entry, close}},
      {"the new entry cannot be flushed", TDestinationOpening::CreateNew,
       {Fails(TFileOp::FlushFolder, kDestination, 1, K::Other, 1117)}, "I/O error 1117", {flush, entry, close}},
      {"the data cannot be flushed: the entry is not tried twice", TDestinationOpening::CreateNew,
       {Fails(TFileOp::Flush, kDestination, 1, K::DiskFull, kOsDiskFull)}, "Disk full", {flush, close}},
      {"a new destination whose third write fails keeps the two records before it", TDestinationOpening::CreateNew,
       {Fails(TFileOp::Write, kDestination, 3, K::DiskFull, kOsDiskFull)}, "Disk full", {flush, entry, close}},
      {"the entry's flush fails after a write failed: the write's failure is told", TDestinationOpening::CreateNew,
       {Fails(TFileOp::Write, kDestination, 3, K::Other, 1117),
        Fails(TFileOp::FlushFolder, kDestination, 1, K::DiskFull, kOsDiskFull)},
       "I/O error 1117", {flush, entry, close}},
      {"a new destination in a folder that cannot be opened: its whole file system", TDestinationOpening::CreateNew,
       {}, "", {flush, entry, fileSystem, close}, false},
      {"the file system cannot be flushed either", TDestinationOpening::CreateNew,
       {Fails(TFileOp::FlushFileSystem, kDestination, 1, K::Other, 1117)}, "I/O error 1117",
       {flush, entry, fileSystem, close}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileServices services;
    services.FolderFlushesRefused = !c.folderOpens;
    testing::PutRunFiles(services, source);
    // Replace gets an old file to replace. CreateNew must find none, or the run would stop at a
    // destination that has appeared and flush nothing.
    if (c.opening == TDestinationOpening::Replace) services.PutFile(kDestination, Bytes(7, 0x77));
    for (const TFault& fault : c.faults) services.AddFault(fault);
    FlushWatchingHost host(services);
    host.Cutoff = testing::kSampleCutoff;
    const TRunSummary summary = RunConversion(kSource, kDestination, profile, testing::kSampleRule1,
                                              testing::kSampleRule2, TDatePattern::Iso(), host, services, c.opening);
    EXPECT_EQ(summary.FailureText, c.text);
    EXPECT_EQ(summary.Completed, c.text.empty());
    EXPECT_EQ(DestinationEnding(services.Journal()), c.ending);
    EXPECT_EQ(services.OpenHandles(), 0);
    // Without a notice there is no moment to look back at, so the row ends here; its order of
    // flushes and close was already checked above.
    if (!summary.Completed || !profile.ShowCompletionNotice) {
      EXPECT_FALSE(host.journalAtCompletion) << "\"Koniec\" after a failure";
      continue;
    }
    ASSERT_TRUE(host.journalAtCompletion) << "no completion notice";
    const std::vector<std::string> before = DestinationEnding(*host.journalAtCompletion);
    // The ending includes the close, so the notice has to wait until the destination has been
    // closed as well as flushed. A failing close could otherwise follow a message that the run is
    // done.
    EXPECT_EQ(before, c.ending) << "the completion notice came before the destination was on the disk";
  }
}

// Each test above is repeated for every entry of Editions(), so a new edition is covered as soon
// as it is listed there.
INSTANTIATE_TEST_SUITE_P(AllEditions, FaultInjectionTest, ::testing::ValuesIn(Editions().begin(), Editions().end()),
                         testing::EditionTestName);

}  // namespace
}  // namespace tolmar
