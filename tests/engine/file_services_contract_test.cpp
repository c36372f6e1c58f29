// The file services' contract, one suite for every implementation: the system's (POSIX or Win32)
// and the in-memory services that the fault-injection tests and the fuzzer trust pass the same
// cases, byte-level and of kinds, folders and locks; what only a real file system has (links, "..",
// long names) runs on the system's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/platform/platform.h"
#include "engine/run_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

// An implementation under test, with the means to lay out and inspect its files without it.
class TFileScene {
 public:
  // Scenes are owned and destroyed through pointers to this base, so the destructor has to be
  // virtual for the scratch folder or the in-memory files of a derived scene to be released.
  virtual ~TFileScene() = default;
  virtual IFileServices& Services() = 0;
  // The path of a name in the scene's own folder.
  virtual std::string Path(const std::string& name) const = 0;
  // Lays out a file without going through the services under test, so a fault in their opening or
  // writing cannot hide itself in the preparation.
  virtual void Put(const std::string& path, const Bytes& bytes) = 0;
  virtual Bytes Contents(const std::string& path) const = 0;
  virtual void AddFolder(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) const = 0;
};

// Works on a scratch folder through the standard library and the test helpers, while Services()
// hands out the one shared system implementation.
class TSystemScene final : public TFileScene {
 public:
  IFileServices& Services() override { return SystemFileServices(); }
  std::string Path(const std::string& name) const override { return folder_.Path(name); }
  void Put(const std::string& path, const Bytes& bytes) override { testing::WriteBytes(path, bytes); }
  Bytes Contents(const std::string& path) const override { return testing::ReadBytes(path); }
  void AddFolder(const std::string& path) override { std::filesystem::create_directory(path); }
  bool FolderExists(const std::string& path) const override { return std::filesystem::is_directory(path); }

 private:
  testing::ScratchFolder folder_;
};

class TMemoryScene final : public TFileScene {
 public:
  // The folder has to exist before a test puts or creates a file in it, because an opening below a
  // missing folder must fail with InvalidFilename.
  TMemoryScene() { files_.AddFolder(kFolder); }
  IFileServices& Services() override { return files_; }
  std::string Path(const std::string& name) const override { return kFolder + "/" + name; }
  void Put(const std::string& path, const Bytes& bytes) override { files_.PutFile(path, bytes); }
  // A file that is not there reads as empty. A test that expects no bytes should therefore also
  // ask whether the file exists.
  Bytes Contents(const std::string& path) const override { return files_.Contents(path).value_or(Bytes{}); }
  void AddFolder(const std::string& path) override { files_.AddFolder(path); }
  bool FolderExists(const std::string& path) const override { return files_.FolderExists(path); }

 private:
  inline static const std::string kFolder = "scene";
  testing::MemoryFileServices files_;
};

// Carries a function that makes a scene, not a scene: each test calls it and gets files of its
// own, so nothing one test leaves behind reaches another.
struct FileServicesUnderTest {
  const char* name;
  std::function<std::unique_ptr<TFileScene>()> scene;
};

// GoogleTest finds this function by the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FileServicesUnderTest& implementation, std::ostream* out) { *out << implementation.name; }

// A record's worth of bytes that differ from one offset to the next, so a shifted read shows.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  // The step of 13 is odd, so the values repeat only after 256 bytes; seed 1 starts 1, 14, 27. Two
  // patterns whose seeds differ by less than 256 differ at every offset, which tells one record
  // from another.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

// The same tests run once for each implementation in the list further down. They reach files only
// through files() and the scene, and a case that needs links or other features of a real disk does
// not belong here.
class FileServicesContract : public ::testing::TestWithParam<FileServicesUnderTest> {
 protected:
  IFileServices& files() { return scene->Services(); }

  // Declared before path, whose initialiser calls the scene; in the opposite order it would use a
  // pointer not yet set.
  std::unique_ptr<TFileScene> scene = GetParam().scene();
  std::string path = scene->Path("records.dat");
};

constexpr std::size_t kRecord = 300;

TEST_P(FileServicesContract, WholeRecordsThenACleanEnd) {
  const Bytes first = Pattern(kRecord, 1), second = Pattern(kRecord, 2);
  {
    // The block ends the handle's life before the contents are inspected, so what is compared is
    // what remains after closing.
    auto file = files().OpenOrCreate(path);
    EXPECT_EQ(file->Write(first.data(), kRecord), kRecord);
    EXPECT_EQ(file->Write(second.data(), kRecord), kRecord);
    EXPECT_EQ(file->Size(), 2 * kRecord);
    file->Close();
  }
  EXPECT_EQ(scene->Contents(path), testing::Concat({first, second}));

  struct Opening {
    const char* name;
    // A pointer to a member function lets both ways of opening run through one body, so they are
    // held to exactly the same reads and the same end.
    std::unique_ptr<IFile> (IFileServices::*open)(const std::string&);
  };
  for (const Opening& opening : {Opening{"read and write", &IFileServices::OpenExisting},
                                 Opening{"reading only", &IFileServices::OpenForReading}}) {
    SCOPED_TRACE(opening.name);
    auto file = (files().*opening.open)(path);
    EXPECT_EQ(file->Size(), 2 * kRecord);
    Bytes buffer(kRecord);
    ASSERT_EQ(file->Read(buffer.data(), kRecord), kRecord);
    EXPECT_EQ(buffer, first);
    ASSERT_EQ(file->Read(buffer.data(), kRecord), kRecord);
    EXPECT_EQ(buffer, second);
    EXPECT_EQ(file->Read(buffer.data(), kRecord), 0u) << "the end is a read of nothing, not a failure";
    // Asked twice, because reaching the end must leave the handle usable and keep giving 0.
    EXPECT_EQ(file->Read(buffer.data(), kRecord), 0u);
    file->Close();
  }
}

TEST_P(FileServicesContract, AShortReadReturnsWhatIsLeft) {
  const Bytes all = Pattern(kRecord + 10, 7);
  scene->Put(path, all);
  auto file = files().OpenExisting(path);
  Bytes buffer(kRecord);
  ASSERT_EQ(file->Read(buffer.data(), kRecord), kRecord);
  ASSERT_EQ(file->Read(buffer.data(), kRecord), 10u);
  // Only the first ten bytes are compared: the short read leaves the rest of the buffer with what
  // the first read put there.
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), Bytes(all.begin() + kRecord, all.end()));
  EXPECT_EQ(file->Read(buffer.data(), kRecord), 0u);
}

TEST_P(FileServicesContract, BothOpeningsShareReadingAndWriting) {
  scene->Put(path, Pattern(kRecord, 3));
  auto reader = files().OpenExisting(path);
  auto writer = files().OpenExisting(path);  // a second read-write handle is not refused
  auto verifier = files().OpenForReading(path);
  const Bytes more = Pattern(kRecord, 4);
  // An existing file opened this way starts at position 0, so writing at once would overwrite the
  // first record. Truncating to the present length cuts nothing and serves to move the position to
  // the end.
  writer->Truncate(kRecord);  // to the end, where the next write goes
  ASSERT_EQ(writer->Write(more.data(), kRecord), kRecord);
  EXPECT_EQ(reader->Size(), 2 * kRecord) << "the size is asked afresh, not remembered";
  EXPECT_EQ(verifier->Size(), 2 * kRecord);
  Bytes buffer(kRecord);
  ASSERT_EQ(reader->Read(buffer.data(), kRecord), kRecord);
  ASSERT_EQ(reader->Read(buffer.data(), kRecord), kRecord);
  EXPECT_EQ(buffer, more);
}

// A destination being written may be read by others (a comparison, the check window), and its
// handle writes at the file's end, where the records written so far end.
TEST_P(FileServicesContract, ADestinationBeingWrittenMayBeReadAndGrowsAtItsEnd) {
  const Bytes first = Pattern(kRecord, 3), second = Pattern(kRecord, 4);
  scene->Put(path, first);
  auto destination = files().OpenOrCreate(path);
  auto reader = files().OpenForReading(path);
  // No Truncate comes first here: a handle from OpenOrCreate on a file that has content must add
  // its first write after the 300 bytes already there.
  ASSERT_EQ(destination->Write(second.data(), kRecord), kRecord);
  EXPECT_EQ(reader->Size(), 2 * kRecord) << "the write went elsewhere than the end";
  Bytes read(2 * kRecord);
  ASSERT_EQ(reader->Read(read.data(), read.size()), read.size());
  EXPECT_EQ(read, testing::Concat({first, second}));
}

TEST_P(FileServicesContract, OpenOrCreateKeepsAnExistingFileAsItIs) {
  const Bytes original = Pattern(2 * kRecord, 5);
  scene->Put(path, original);
  {
    auto file = files().OpenOrCreate(path);
    EXPECT_EQ(file->Size(), original.size());
    file->Close();
  }
  EXPECT_EQ(scene->Contents(path), original) << "emptying is the caller's decision";

  const std::string fresh = scene->Path("fresh.dat");
  // A missing file is created by the opening itself, empty and visible under its name while the
  // handle is still open.
  auto created = files().OpenOrCreate(fresh);
  EXPECT_TRUE(files().FileExists(fresh));
  EXPECT_EQ(created->Size(), 0u);
}

TEST_P(FileServicesContract, TruncateCutsAndMovesThePosition) {
  scene->Put(path, Pattern(3 * kRecord, 6));
  auto file = files().OpenOrCreate(path);
  Bytes buffer(kRecord);
  ASSERT_EQ(file->Read(buffer.data(), kRecord), kRecord);  // the position is somewhere else first
  const Bytes replacement = Pattern(kRecord, 9);
  // Each cut has to take the writing position with it. The record written after this one starts at
  // 0, and the one after the cut to 150 starts at 150, which makes 450 bytes in the end: half a
  // record, then a whole one.
  file->Truncate(0);
  EXPECT_EQ(file->Size(), 0u);
  ASSERT_EQ(file->Write(replacement.data(), kRecord), kRecord);
  file->Truncate(kRecord / 2);  // a run cutting back a half-written record
  EXPECT_EQ(file->Size(), kRecord / 2);
  ASSERT_EQ(file->Write(replacement.data(), kRecord), kRecord);
  file->Close();
  Bytes expected(replacement.begin(), replacement.begin() + kRecord / 2);
  expected.insert(expected.end(), replacement.begin(), replacement.end());
  EXPECT_EQ(scene->Contents(path), expected);
}

TEST_P(FileServicesContract, FailuresCarryTheirKindAndTheSystemsOwnNumber) {
  scene->Put(path, Pattern(10, 0));
  scene->AddFolder(scene->Path("folder"));
  // The rows separate a missing file in a folder that exists, FileNotFound, from a path whose
  // folder is missing or is itself a file, InvalidFilename; a folder where a file is wanted gives
  // AccessDenied. The three kinds hold for the openings and for CheckWritable alike.
  struct Case {
    const char* name;
    std::function<void()> open;
    TIoErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {"missing file", [&] { files().OpenExisting(scene->Path("none.dat")); }, TIoErrorKind::FileNotFound,
       "File not found"},
      {"missing file, opened for reading", [&] { files().OpenForReading(scene->Path("none.dat")); },
       TIoErrorKind::FileNotFound, "File not found"},
      {"missing folder, existing file asked", [&] { files().OpenExisting(scene->Path("none/a.dat")); },
       TIoErrorKind::InvalidFilename, "Invalid filename"},
      {"missing folder, file to create", [&] { files().OpenOrCreate(scene->Path("none/a.dat")); },
       TIoErrorKind::InvalidFilename, "Invalid filename"},
      {"a file where a folder should be", [&] { files().OpenOrCreate(path + "/a.dat"); },
       TIoErrorKind::InvalidFilename, "Invalid filename"},
      {"existing folder opened as a file", [&] { files().OpenExisting(scene->Path("folder")); },
       TIoErrorKind::AccessDenied, "File access denied"},
      {"existing folder as the file to create", [&] { files().OpenOrCreate(scene->Path("folder")); },
       TIoErrorKind::AccessDenied, "File access denied"},
      {"missing file, checked for writing", [&] { files().CheckWritable(scene->Path("none.dat")); },
       TIoErrorKind::FileNotFound, "File not found"},
      {"missing folder, checked for writing", [&] { files().CheckWritable(scene->Path("none/a.dat")); },
       TIoErrorKind::InvalidFilename, "Invalid filename"},
      {"existing folder, checked for writing", [&] { files().CheckWritable(scene->Path("folder")); },
       TIoErrorKind::AccessDenied, "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.open();
      // Reached only when the call did not throw, so an opening that wrongly succeeds is reported
      // and does not pass in silence.
      ADD_FAILURE() << "opened";
    } catch (const TIoError& error) {
      EXPECT_EQ(error.Kind(), c.kind);
      EXPECT_EQ(error.Text(), c.text);
      EXPECT_NE(error.OsCode(), 0) << "the system's number is kept beside the kind";
    }
  }
  EXPECT_FALSE(scene->FolderExists(scene->Path("none"))) << "a failed opening creates nothing";
  EXPECT_FALSE(files().FileExists(scene->Path("none/a.dat")));
}

TEST_P(FileServicesContract, CheckingForWritingChangesNothing) {
  // Both the bytes and, through a handle opened afterwards, the size are compared, since a check
  // that opened the file in a creating or emptying mode would alter one or the other.
  const Bytes original = Pattern(kRecord, 5);
  scene->Put(path, original);
  EXPECT_NO_THROW(files().CheckWritable(path));
  EXPECT_EQ(scene->Contents(path), original);
  auto file = files().OpenExisting(path);
  EXPECT_EQ(file->State().Size, kRecord) << "not emptied, nor grown";
}

// What a handle says of its file is asked afresh: another handle's change shows at once.
TEST_P(FileServicesContract, AHandleSaysWhatItsFileIsNow) {
  scene->Put(path, Pattern(kRecord, 6));
  auto file = files().OpenExisting(path);
  // A copy taken before the change. It serves to compare the modification time of two questions in
  // a row; the later checks ask the handle again and must see the 150 bytes left by the other
  // handle.
  const TFileState opened = file->State();
  EXPECT_EQ(opened.Size, kRecord);
  EXPECT_EQ(opened.Links, 1u);
  EXPECT_EQ(file->State().Modified, opened.Modified) << "asking changes nothing";
  auto other = files().OpenExisting(path);
  other->Truncate(kRecord / 2);
  EXPECT_EQ(file->State().Size, kRecord / 2);
  EXPECT_EQ(file->State().Links, 1u);
}

TEST_P(FileServicesContract, FileExistsMeansAFileNotAFolder) {
  scene->Put(path, {});
  scene->AddFolder(scene->Path("folder"));
  EXPECT_TRUE(files().FileExists(path)) << "an empty file is a file";
  EXPECT_FALSE(files().FileExists(scene->Path("folder")));
  EXPECT_FALSE(files().FileExists(scene->Path("none.dat")));
  // A missing folder on the way and an empty path both give a plain false and must not throw, so
  // callers can ask about any text a user typed.
  EXPECT_FALSE(files().FileExists(scene->Path("none/none.dat")));
  EXPECT_FALSE(files().FileExists(""));
}

TEST_P(FileServicesContract, AFileAndItsOpenHandleHaveOneIdentity) {
  scene->Put(path, Pattern(10, 0));
  scene->Put(scene->Path("other.dat"), Pattern(10, 0));
  // The identity asked by name is the reference for three kinds of opening. Each handle is a
  // temporary that is closed at the end of its own line, and the other file has the same size and
  // bytes, so neither can be what the identity is made from.
  const auto identity = files().IdentityOf(path);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(files().OpenExisting(path)->Identity(), *identity);
  EXPECT_EQ(files().OpenForReading(path)->Identity(), *identity);
  EXPECT_EQ(files().OpenForReadingNoLink(path)->Identity(), *identity);
  EXPECT_NE(files().IdentityOf(scene->Path("other.dat")), identity) << "same size and bytes, another file";
  EXPECT_EQ(files().IdentityOf(scene->Path("none.dat")), std::nullopt);
}

TEST_P(FileServicesContract, CloseReleasesTheFileOnce) {
  auto file = files().OpenOrCreate(path);
  file->Close();
  // The handle's destructor still follows after an explicit Close, so closing has to be harmless
  // when repeated.
  EXPECT_NO_THROW(file->Close()) << "a second close does nothing";
}

TEST_P(FileServicesContract, AFlushKeepsTheBytesAndThePositionAsTheyWere) {
  const Bytes first = Pattern(kRecord, 3), second = Pattern(kRecord, 4);
  // A new file is the case where the folder's entry matters as well as the bytes, hence the flush
  // of the file first and of its folder after it. The second record must then follow the first,
  // which shows that neither flush moved the position.
  auto file = files().CreateNew(path);
  ASSERT_EQ(file->Write(first.data(), kRecord), kRecord);
  EXPECT_NO_THROW(file->Flush());
  EXPECT_TRUE(files().FlushFolderOf(path)) << "the entry of a file just created, in a folder that opens";
  ASSERT_EQ(file->Write(second.data(), kRecord), kRecord) << "writing goes on after a flush";
  EXPECT_NO_THROW(file->FlushFileSystem()) << "the flush that stands in for a folder's";
  EXPECT_EQ(file->Size(), 2 * kRecord);
  file->Close();
  EXPECT_EQ(scene->Contents(path), testing::Concat({first, second}));
}

TEST_P(FileServicesContract, CreateNewNeverTakesAFileThatIsThere) {
  // Ten bytes that a failed creation has to leave alone. Checking for the file first and creating
  // it afterwards would leave a gap between the two steps, so the opening itself must refuse with
  // FileExists.
  const Bytes theirs = Pattern(10, 7);
  scene->Put(path, theirs);
  try {
    files().CreateNew(path);
    ADD_FAILURE() << "created over an existing file";
  } catch (const TIoError& error) {
    EXPECT_EQ(error.Kind(), TIoErrorKind::FileExists);
    EXPECT_NE(error.OsCode(), 0);
  }
  EXPECT_EQ(scene->Contents(path), theirs);

  const std::string fresh = scene->Path("fresh.dat");
  auto file = files().CreateNew(fresh);
  EXPECT_EQ(file->Size(), 0u);
  EXPECT_EQ(file->Write(theirs.data(), theirs.size()), theirs.size());
  file->Close();
  EXPECT_EQ(scene->Contents(fresh), theirs);
}

// What a name leads to: a file (even an empty one), a folder, or nothing.
TEST_P(FileServicesContract, KindOfTellsFilesFromFoldersAndAbsence) {
  scene->Put(path, {});
  scene->AddFolder(scene->Path("folder"));
  EXPECT_EQ(files().KindOf(path), TFileKind::Regular) << "an empty file is a file";
  EXPECT_EQ(files().KindOf(scene->Path("folder")), TFileKind::Folder);
  EXPECT_EQ(files().KindOf(scene->Path("none.dat")), TFileKind::Missing);
  // A missing folder on the way counts as Missing too; the question is answered, not failed.
  EXPECT_EQ(files().KindOf(scene->Path("none/none.dat")), TFileKind::Missing);
}

TEST_P(FileServicesContract, TheWritingLockHoldsOffASecondRunOnly) {
  const Bytes record = Pattern(kRecord, 3);
  scene->Put(path, record);
  auto first = files().OpenExisting(path);
  // The lock belongs to this handle and not to the process: the second handle is opened in the
  // same test and is still refused.
  ASSERT_TRUE(first->LockForWriting());
  auto second = files().OpenExisting(path);
  EXPECT_FALSE(second->LockForWriting());
  Bytes read(kRecord);
  EXPECT_EQ(second->Read(read.data(), kRecord), kRecord) << "the records are not locked";
  EXPECT_EQ(read, record);
  // The lock is an agreement between runs that ask for it. A handle that was refused can still
  // read and write, so code that must not disturb another run has to look at the answer of
  // LockForWriting.
  EXPECT_EQ(second->Write(record.data(), kRecord), kRecord);
  first->Close();
  EXPECT_TRUE(second->LockForWriting()) << "the lock ends with the handle that held it";
  second->Close();
}

// Runs reading one source share its lock; a run writing a file and a run reading it exclude one
// another, in both orders; other programs are held off by neither.
TEST_P(FileServicesContract, TheReadingLockIsSharedByReadersAndHoldsOffAWriter) {
  const Bytes record = Pattern(kRecord, 5);
  scene->Put(path, record);
  auto reader = files().OpenExisting(path);
  ASSERT_TRUE(reader->LockForReading());
  // A handle opened for reading only can take the reading lock as well, so a source need not be
  // opened for writing to be protected.
  auto secondReader = files().OpenForReading(path);
  EXPECT_TRUE(secondReader->LockForReading()) << "two runs may read one source";
  auto writer = files().OpenExisting(path);
  EXPECT_FALSE(writer->LockForWriting()) << "a run wrote another run's source";
  EXPECT_EQ(writer->Write(record.data(), kRecord), kRecord) << "the records are not locked";
  // The shared lock lasts as long as one holder remains, so both readers have to close before the
  // writer can get in. From then on the roles are reversed and a late reader is refused.
  reader->Close();
  secondReader->Close();
  ASSERT_TRUE(writer->LockForWriting()) << "the reading lock ends with the handles that held it";
  auto lateReader = files().OpenExisting(path);
  EXPECT_FALSE(lateReader->LockForReading()) << "a run read a file another run is writing";
  writer->Close();
  lateReader->Close();
}

// An open handle tells what it is, whatever its name leads to by then.
TEST_P(FileServicesContract, AnOpenHandleTellsItsKind) {
  // An empty file is enough, because the kind comes from the handle and not from the content. Both
  // openings of an existing file and the creation of a new one are asked.
  scene->Put(path, {});
  using TOpening = std::unique_ptr<IFile> (IFileServices::*)(const std::string&);
  for (const TOpening open : {TOpening{&IFileServices::OpenExisting}, TOpening{&IFileServices::OpenForReading}}) {
    auto file = (files().*open)(path);
    EXPECT_EQ(file->Kind(), TFileKind::Regular);
    file->Close();
  }
  auto created = files().CreateNew(scene->Path("new.dat"));
  EXPECT_EQ(created->Kind(), TFileKind::Regular);
  created->Close();
}

TEST_P(FileServicesContract, CheckCreatableCreatesNothing) {
  scene->AddFolder(scene->Path("folder"));
  scene->Put(path, {});
  // A name that is free and a name already taken by a file both pass; only a missing folder or a
  // folder in the file's place is a failure. The checks after the loop make sure that a passing
  // answer left no file behind.
  EXPECT_NO_THROW(files().CheckCreatable(scene->Path("new.dat")));
  EXPECT_NO_THROW(files().CheckCreatable(path));
  struct Case {
    const char* name;
    std::string path;
    TIoErrorKind kind;
  };
  const Case cases[] = {
      {"a missing folder", scene->Path("none/a.dat"), TIoErrorKind::InvalidFilename},
      {"a folder as the file", scene->Path("folder"), TIoErrorKind::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      files().CheckCreatable(c.path);
      ADD_FAILURE() << "no failure found";
    } catch (const TIoError& error) {
      EXPECT_EQ(error.Kind(), c.kind);
    }
  }
  EXPECT_FALSE(files().FileExists(scene->Path("new.dat")));
  EXPECT_FALSE(scene->FolderExists(scene->Path("none")));
}

// Adding an implementation means adding an entry here with its own scene, and the whole suite then
// runs on it. The entry's name becomes the last part of the test's name, so it may hold only
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EveryImplementation, FileServicesContract,
                         ::testing::Values(FileServicesUnderTest{"System", [] () -> std::unique_ptr<TFileScene> {
                                             return std::make_unique<TSystemScene>();
                                           }},
                                           FileServicesUnderTest{"Memory", [] () -> std::unique_ptr<TFileScene> {
                                             return std::make_unique<TMemoryScene>();
                                           }}),
                         [](const ::testing::TestParamInfo<FileServicesUnderTest>& info) {
                           return std::string(info.param.name);
                         });

// What the in-memory services add for the tests that use them: the streams a test aims at a
// file, and handles opened for reading only that refuse to change the file, as the system does.
TEST(MemoryFileServices, AimedStreamsAndReadOnlyHandles) {
  testing::MemoryFileServices files;
  files.AddFolder("folder");
  const Bytes record = Pattern(kRecord, 9);
  files.PutFile("folder/records.dat", record);
  EXPECT_EQ(files.StandardStreamFile(TStandardStreamNumber::Output), std::nullopt) << "a console, until aimed";
  EXPECT_EQ(files.StandardStreamFile(TStandardStreamNumber::Error), std::nullopt);
  // Only the error stream is aimed, so the output stream has to stay without a file. The answer is
  // the file's identity and not its path, which lets it be compared with a source or destination
  // opened under another name.
  files.AimStandardStream(TStandardStreamNumber::Error, "folder/records.dat");
  EXPECT_EQ(files.StandardStreamFile(TStandardStreamNumber::Error), files.IdentityOf("folder/records.dat"));
  EXPECT_EQ(files.StandardStreamFile(TStandardStreamNumber::Output), std::nullopt);

  auto reader = files.OpenForReading("folder/records.dat");
  Bytes read(kRecord);
  EXPECT_EQ(reader->Read(read.data(), kRecord), kRecord);
  EXPECT_EQ(read, record);
  // Both ways of changing a file are refused on a reading handle, and with the same error type as
  // other failures. The contents and the count of changes afterwards show that a refused call had
  // no partial effect; laying the file out with PutFile is not counted as a change either.
  EXPECT_THROW(reader->Write(record.data(), kRecord), TIoError);
  EXPECT_THROW(reader->Truncate(0), TIoError);
  reader->Close();
  EXPECT_EQ(files.Contents("folder/records.dat"), record) << "a read-only handle changed the file";
  EXPECT_EQ(files.Changes("folder/records.dat"), 0);
  // The count falls back to 0 once the reader has closed, so a test can use it to find handles
  // left open.
  EXPECT_EQ(files.OpenHandles(), 0);
}

// What only a real file system has: several names for one file, "..", names beyond ASCII and
// beyond 259 characters. The system's services only.
class SystemFileServicesPaths : public ::testing::Test {
 protected:
  IFileServices& files() { return SystemFileServices(); }

  // The bytes of a path as the file services take them: UTF-8 on every system.
  static std::string Utf8(const std::filesystem::path& path) {
    // u8string gives UTF-8 whatever the system's own path encoding is, whereas string() on Windows
    // would go through the active code page. Its characters are char8_t, a type of its own since
    // C++20, so they are copied one by one into an ordinary string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }

  testing::ScratchFolder folder;
  std::string path = folder.Path("records.dat");
};

TEST_F(SystemFileServicesPaths, TwoNamesOfOneFileHaveOneIdentity) {
  testing::WriteBytes(path, Pattern(10, 0));
  testing::WriteBytes(folder.Path("other.dat"), Pattern(10, 0));
  // The folder has to exist for "sub/.." to be a valid way back to the file on a system that
  // resolves each part of a path.
  std::filesystem::create_directory(folder.Path("sub"));
  std::filesystem::create_hard_link(path, folder.Path("hard.dat"));

  const auto identity = files().IdentityOf(path);
  ASSERT_TRUE(identity.has_value());
  for (const std::string& name : {folder.Path("hard.dat"), folder.Path("sub/../records.dat"),
                                  folder.Path("./records.dat")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files().IdentityOf(name), identity);
    // Opening through another name must find the file that is there. Had it created a new one, the
    // identity would differ.
    EXPECT_EQ(files().OpenOrCreate(name)->Identity(), *identity);
  }
  EXPECT_NE(files().IdentityOf(folder.Path("other.dat")), identity) << "same size and bytes, another file";
}

// A symbolic link put in a name's place is never followed by the opening that must not follow
// one: it fails (POSIX) or opens the link itself (Win32), never the file the link leads to.
TEST_F(SystemFileServicesPaths, TheOpeningWithoutLinksNeverReachesWhatALinkLeadsTo) {
  testing::WriteBytes(path, Pattern(10, 0));
  const std::string link = folder.Path("link.dat");
  std::error_code failure;
  // The target is the bare file name, which is resolved from the link's own folder. The form with
  // an error code does not throw, so a system or an account that may not make links skips the test
  // instead of failing it.
  std::filesystem::create_symlink(std::filesystem::path(path).filename(), link, failure);
  if (failure) GTEST_SKIP() << "no symbolic links here: " << failure.message();
  const auto target = files().IdentityOf(path);
  ASSERT_TRUE(target.has_value());
  ASSERT_EQ(files().IdentityOf(link), target) << "the link leads to the file";
  // Two outcomes are accepted: a handle whose identity is not the target's, or a TIoError.
  // Reaching the target is the only wrong one.
  try {
    EXPECT_NE(files().OpenForReadingNoLink(link)->Identity(), *target);
  } catch (const TIoError&) {
    SUCCEED() << "refused";
  }
}

// The final path of a name: one text for every way to a file or a folder, its folder's text
// and a separator before its name, and none where nothing is.
TEST_F(SystemFileServicesPaths, EveryWayToAFileHasOneFinalPath) {
  testing::WriteBytes(path, Pattern(10, 0));
  std::filesystem::create_directory(folder.Path("sub"));
  const std::optional<std::string> final = FinalPath(path);
  // The expected path is built from the final path of the folder and not from the scratch folder's
  // own text, because a temporary folder may itself be reached through a link and would then have
  // another final text.
  const std::optional<std::string> folderFinal = FinalPath(folder.Root().string());
  ASSERT_TRUE(final && folderFinal);
  // The separator is a wide character on Windows, hence the cast; both possible values are ASCII
  // and survive it.
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  EXPECT_EQ(*final, *folderFinal + separator + "records.dat");
  for (const std::string& name : {folder.Path("sub/../records.dat"), folder.Path("./records.dat")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FinalPath(name), final);
  }
  EXPECT_EQ(FinalPath(folder.Path("sub")), *folderFinal + separator + "sub");
  EXPECT_EQ(FinalPath(folder.Path("missing.dat")), std::nullopt);
  EXPECT_EQ(FinalPath(folder.Path("missing/records.dat")), std::nullopt);
}

TEST_F(SystemFileServicesPaths, NamesBeyondAsciiAndBeyond259CharactersAreUsedWhole) {
  // The services take UTF-8; a name that went through a legacy code page would come out
  // under another name or not at all.
  const std::filesystem::path polish = folder.Root() / std::filesystem::path(u8"źródło Żółw.dat");
  const Bytes bytes = Pattern(kRecord, 11);
  {
    auto file = files().OpenOrCreate(Utf8(polish));
    ASSERT_EQ(file->Write(bytes.data(), kRecord), kRecord);
    file->Close();
  }
  // Looked up through the standard library, not through the services, since a name mangled the
  // same way on writing and on lookup would still be found by the services themselves.
  EXPECT_TRUE(std::filesystem::exists(polish));
  EXPECT_EQ(std::filesystem::file_size(polish), kRecord);
  EXPECT_TRUE(files().FileExists(Utf8(polish)));

  std::filesystem::path deep = folder.Root();
  // Grows by 61 characters a turn, one new folder at a time, until 300 is reached, so the file
  // name added afterwards is well past 259.
  while (deep.native().size() < 300) {
    deep /= std::string(60, 'k');
    std::filesystem::create_directory(deep);
  }
  const std::string longName = Utf8(deep / "records.dat");
  ASSERT_GT(longName.size(), 259u);
  {
    auto file = files().OpenOrCreate(longName);
    ASSERT_EQ(file->Write(bytes.data(), kRecord), kRecord);
    file->Close();
  }
  EXPECT_TRUE(files().FileExists(longName));
  EXPECT_EQ(std::filesystem::file_size(deep / "records.dat"), kRecord);
  // Goes up from the last folder and down into it again, which makes an even longer text for the
  // same file. Identity and content have to match the direct name, so neither path may be cut on
  // the way.
  const std::string roundabout = Utf8(deep / ".." / deep.filename() / "records.dat");
  EXPECT_EQ(files().IdentityOf(roundabout), files().IdentityOf(longName));
  Bytes buffer(kRecord);
  EXPECT_EQ(files().OpenExisting(roundabout)->Read(buffer.data(), kRecord), kRecord);
  EXPECT_EQ(buffer, bytes);
}

TEST_F(SystemFileServicesPaths, AClosedFileIsNotHeldAnyMore) {
  auto file = files().OpenOrCreate(path);
  // The variable lives on until the end of the test, so it is Close, and not the destructor, that
  // has to let go of the file. On Windows a handle still open could stop the removal below.
  file->Close();
  std::filesystem::remove(path);  // not held any more, so it can go (on every system)
  EXPECT_FALSE(files().FileExists(path));
}

}  // namespace
}  // namespace tolmar
