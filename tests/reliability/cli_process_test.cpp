// tolmar-convert as a process among others (Linux): standard streams closed or aimed at the files,
// signals and a log nobody reads in the middle of a run, pipes and devices given as files, control
// characters, read-only sources and dry runs that must fail as the run would. In every case the
// source stays as it was, byte for byte, and the destination holds whole records only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/editions.h"
#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "engine/run_error.h"
#include "tests/support/record_generator.h"
#include "tests/support/immutable_linux.h"
#include "tests/support/record_builder.h"
#include "tests/support/test_support.h"

namespace tolmar {
namespace {

using testing::Bytes;

constexpr int kRefused = 2, kFailed = 1, kLogLost = 4;

// What one of the program's standard streams is when it starts.
struct TStream {
  enum class TKind { NullDevice, File, AppendToFile, Closed, Pipe };
  TKind Kind = TKind::NullDevice;
  std::string Path;
  int PipeCapacity = 0;  // bytes a pipe holds before a write waits; 0: the system's default (64 KiB)
};
TStream NullDevice() { return {}; }
TStream File(std::string path) { return {TStream::TKind::File, std::move(path)}; }
TStream AppendTo(std::string path) { return {TStream::TKind::AppendToFile, std::move(path)}; }
TStream Closed() { return {TStream::TKind::Closed, {}}; }
TStream Pipe(int capacity = 0) { return {TStream::TKind::Pipe, {}, capacity}; }

struct TRunning {
  pid_t Pid = -1;
  int Pipe = -1;  // the test's end of the pipe, where a stream is one
};

struct TFinished {
  int ExitStatus = -1;  // -1 when a signal ended it
  int Signal = 0;
  std::string Out;  // what came through the pipe
};

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Starts the program with fresh signal dispositions (as a shell's exec leaves them) and the
// three streams as asked; nothing else stays open across the exec.
TRunning Start(const std::vector<std::string>& arguments, TStream in, TStream out, TStream err,
               const std::vector<std::string>& before = {}) {
  int channel[2] = {-1, -1};
  const bool toPipe = in.Kind == TStream::TKind::Pipe || out.Kind == TStream::TKind::Pipe ||
                      err.Kind == TStream::TKind::Pipe;
  if (toPipe && ::pipe2(channel, O_CLOEXEC) != 0) return {};
  for (const TStream* stream : {&in, &out, &err}) {
    if (stream->Kind == TStream::TKind::Pipe && stream->PipeCapacity > 0 &&
        ::fcntl(channel[0], F_SETPIPE_SZ, stream->PipeCapacity) < 0)
      return {};
  }
  // before: a program that starts tolmar-convert (strace), with its own arguments.
  std::vector<const char*> argv;
  for (const std::string& argument : before) argv.push_back(argument.c_str());
  argv.push_back(TOLMAR_CONVERT_PROGRAM);
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const auto place = [&](int fd, const TStream& stream, int flags) {
      int opened = -1;
      switch (stream.Kind) {
        case TStream::TKind::Closed: ::close(fd); return;
        case TStream::TKind::NullDevice: opened = ::open("/dev/null", flags); break;
        case TStream::TKind::File: opened = ::open(stream.Path.c_str(), flags | O_CREAT | O_TRUNC, 0644); break;
        case TStream::TKind::AppendToFile: opened = ::open(stream.Path.c_str(), flags | O_APPEND); break;
        case TStream::TKind::Pipe: ::dup2(channel[fd == 0 ? 0 : 1], fd); return;
      }
      if (opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    };
    place(0, in, O_RDONLY);
    place(1, out, O_WRONLY);
    place(2, err, O_WRONLY);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::execv(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  if (!toPipe) return {child, -1};
  const bool reading = in.Kind != TStream::TKind::Pipe;
  ::close(channel[reading ? 1 : 0]);
  return {child, channel[reading ? 0 : 1]};
}

// Everything the pipe holds, up to the end that comes once the program has closed its side.
std::string Drain(int pipe) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(pipe, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return bytes;
  }
}

// Reads the pipe (if any) to its end and waits for the program; read false leaves the pipe
// unread until the program has ended, and then drains what it holds.
TFinished Finish(TRunning& running, bool read = true) {
  TFinished finished;
  if (running.Pipe >= 0 && read) {
    finished.Out = Drain(running.Pipe);
    ::close(running.Pipe);
    running.Pipe = -1;
  }
  // A program that hangs (on a pipe without a reader, say) fails the test instead of holding it up.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(running.Pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program hangs";
      ::kill(running.Pid, SIGKILL);
      ::waitpid(running.Pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) finished.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.Signal = WTERMSIG(status);
  if (running.Pipe >= 0) {
    finished.Out = Drain(running.Pipe);
    ::close(running.Pipe);
    running.Pipe = -1;
  }
  return finished;
}

// Waits until the program waits for the reader of a full pipe (its log, which nobody reads): in
// the poll before a write, or in a write.
bool WaitUntilWritingToAFullPipe(pid_t pid) {
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string where = Text(testing::ReadBytes(wchan));
    if (where.find("pipe_write") != std::string::npos || where.find("poll") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Waits until the file holds text: a program traced by strace has entered the call it shows.
bool WaitForText(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(path)) {
      const Bytes bytes = testing::ReadBytes(path);
      if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Waits until the file holds at least size bytes: the run is under way.
bool WaitForSize(const std::string& path, std::uint64_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= size) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// chattr +i for as long as it lives; Holds() is false where it cannot be set (no root, a file
// system without the attribute).
class Immutable {
 public:
  explicit Immutable(std::string path, int flag = FS_IMMUTABLE_FL) : path_(std::move(path)), flag_(flag) {
    holds_ = Set(true);
  }
  ~Immutable() {
    if (holds_) Set(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool Holds() const { return holds_; }

 private:
  bool Set(bool on) { return testing::SetFileFlag(path_, flag_, on); }
  std::string path_;
  int flag_;
  bool holds_ = false;
};

class CliProcessTest : public ::testing::Test {
 protected:
  // A file of a few records with notices and a "Koniec" at the end, and the engine's conversion of it.
  void SetUp() override {
    testing::WriteRecordFile(source, profile, {.Seed = 3, .Records = 60, .WithNotices = true});
    sourceBytes = testing::ReadBytes(source);
    cleanDestination = EngineDestination(source);
  }

  Bytes EngineDestination(const std::string& from) {
    testing::RecordingHost host;
    const std::string to = folder.Path("engine.dat");
    EXPECT_TRUE(RunConversion(from, to, profile, {4, 0}, {6, 0}, TDatePattern::Iso(), host, SystemFileServices())
                    .Completed);
    Bytes bytes = testing::ReadBytes(to);
    std::filesystem::remove(to);
    return bytes;
  }

  std::vector<std::string> Arguments(std::vector<std::string> options, const std::string& from, const std::string& to) {
    std::vector<std::string> arguments = {"--edition", edition, "--date-format", "yyyy-MM-dd"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {from, to});
    return arguments;
  }

  // A run to its end with standard output and standard error in files of their own.
  TFinished Run(const std::vector<std::string>& arguments) {
    TRunning running = Start(arguments, NullDevice(), File(outPath), File(errPath));
    TFinished finished = Finish(running);
    finished.Out = Text(testing::ReadBytes(outPath));
    return finished;
  }
  std::string Err() { return Text(testing::ReadBytes(errPath)); }
  // Standard error without the lines that name a record's VAT summary entries left out: the
  // generated purchase records have such entries, and these tests look at the other lines.
  std::string ErrBesideUncarriedEntries() {
    std::string kept;
    std::istringstream lines(Err());
    for (std::string line; std::getline(lines, line);) {
      if (line.find(": VAT summary entr") == std::string::npos) kept += line + "\n";
    }
    return kept;
  }

  // A file so long that its log cannot pass through a pipe nobody reads: the run is still going
  // when the test acts.
  std::string BigSource() {
    const std::string path = folder.Path("big.dat");
    testing::WriteRecordFile(path, profile, {.Seed = 8, .Records = kBigRecords});
    return path;
  }

  // A file whose notices cannot pass through a small pipe nobody reads: about one record in three
  // gives one ("Error " and its number, some twenty bytes).
  std::string NoticesSource() {
    const std::string path = folder.Path("notices.dat");
    testing::WriteRecordFile(path, profile, {.Seed = 8, .Records = kNoticesRecords, .WithNotices = true});
    return path;
  }

  static constexpr std::uint64_t kBigRecords = 8000;
  static constexpr std::uint64_t kNoticesRecords = 2000;
  const std::string edition = "purchase-convert-export";
  const TRecordProfile& profile = *FindEdition(edition)->Profile;
  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
  std::string destination = folder.Path("destination.dat");
  std::string outPath = folder.Path("stdout");
  std::string errPath = folder.Path("stderr");
  Bytes sourceBytes;
  Bytes cleanDestination;
};

// A stream the shell closed would lend its number to the first file the program opens, and the
// log or a notice would land in the source or between the records of the destination.
TEST_F(CliProcessTest, AClosedStandardStreamNeverLendsItsNumberToAFile) {
  struct Streams {
    const char* name;
    TStream in, out, err;
    int exitStatus;  // a closed standard output loses the log, and says so
  };
  const std::string log = folder.Path("log");
  const Streams streams[] = {
      {"standard output closed", NullDevice(), Closed(), File(errPath), kLogLost},
      {"standard error closed", NullDevice(), File(log), Closed(), 0},
      {"standard input and output closed", Closed(), Closed(), File(errPath), kLogLost},
  };
  const struct {
    std::vector<std::string> options;
    bool writesLog;  // a comparison writes none unless asked, so it has none to lose
  } modes[] = {{{}, true}, {{"--dry-run"}, true}, {{"--verify"}, false}, {{"--verify", "--log"}, true}};
  for (const Streams& s : streams) {
    for (const auto& m : modes) {
      const std::string mode = m.options.empty() ? "" : m.options.front();
      SCOPED_TRACE(std::string(s.name) + " " + mode + (m.options.size() > 1 ? " " + m.options.back() : ""));
      std::filesystem::remove(destination);
      if (mode == "--verify") testing::WriteBytes(destination, cleanDestination);
      TRunning running = Start(Arguments(m.options, source, destination), s.in, s.out, s.err);
      const TFinished finished = Finish(running);
      EXPECT_EQ(finished.ExitStatus, m.writesLog ? s.exitStatus : 0);
      EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes) << "the source was written";
      if (mode == "--dry-run") {
        EXPECT_FALSE(std::filesystem::exists(destination));
      } else {
        EXPECT_TRUE(testing::ReadBytes(destination) == cleanDestination) << "the destination is not the records";
      }
    }
  }
}

// The log or the messages aimed at a record file would be written into its records.
TEST_F(CliProcessTest, AStandardStreamAimedAtTheSourceOrTheDestinationIsRefused) {
  const std::string log = folder.Path("log");
  testing::WriteBytes(log, {});
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string destination;
    TStream out, err;
    const char* message;  // on the stream that is not aimed at a file
  };
  const Case cases[] = {
      {"standard output appended to the source", {}, destination, AppendTo(source), File(errPath),
       "standard output is the source file"},
      {"standard output is the destination", {"--overwrite"}, destination, File(destination), File(errPath),
       "standard output is the destination file"},
      {"standard output is the source, dry run", {"--dry-run"}, destination, AppendTo(source), File(errPath),
       "standard output is the source file"},
      {"standard error appended to the source", {}, destination, File(outPath), AppendTo(source),
       "standard error is the source file"},
      {"standard error is the destination", {"--overwrite"}, destination, File(outPath), File(destination),
       "standard error is the destination file"},
      {"/dev/stdout as destination while standard output is a file", {"--overwrite"}, "/dev/stdout", File(log),
       File(errPath), "standard output is the destination file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    testing::WriteBytes(outPath, {});
    testing::WriteBytes(errPath, {});
    TRunning running = Start(Arguments(c.options, source, c.destination), NullDevice(), c.out, c.err);
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes) << "the source was written";
    const bool errAimed = c.err.Path == source || c.err.Path == destination;
    const std::string said = Text(testing::ReadBytes(errAimed ? outPath : errPath));
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(LineCount(said), 1u) << said;
    if (std::filesystem::exists(destination)) {
      EXPECT_EQ(std::filesystem::file_size(destination), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
  }
}

// A command line that is not read to its end still names files: a usage error or the usage
// written into one of them would land among its records, also through another name of it.
TEST_F(CliProcessTest, AUsageTextIsNeverWrittenIntoANamedFile) {
  const std::string link = folder.Path("link.dat");
  ASSERT_EQ(::link(source.c_str(), link.c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    TStream out, err;
    const char* message;  // on standard error when it is safe to write to, nullptr for none
  };
  const std::vector<Case> cases = {
      {"a usage error, standard error appended to the source", {"--edition", "bogus", source, destination},
       File(outPath), AppendTo(source), nullptr},
      {"a usage error, standard error appended to a hard link of the source", {"--edition", "bogus", source, "x"},
       File(outPath), AppendTo(link), nullptr},
      {"a usage error, standard error appended to the destination", {"--cutoff", "x", source, destination},
       File(outPath), AppendTo(destination), nullptr},
      {"a usage error naming the file as an option's value", {"--edition=" + source}, File(outPath),
       AppendTo(source), nullptr},
      {"the usage, standard output appended to the source", {"--help", source}, AppendTo(source), File(errPath),
       "standard output is a file named on the command line"},
      {"the version, both streams appended to the destination", {"--version", destination}, AppendTo(destination),
       AppendTo(destination), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(source, sourceBytes);  // the same file, so the hard link stays one
    testing::WriteBytes(destination, cleanDestination);
    testing::WriteBytes(errPath, {});
    TRunning running = Start(c.arguments, NullDevice(), c.out, c.err);
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes) << "the source was written";
    EXPECT_TRUE(testing::ReadBytes(destination) == cleanDestination) << "the destination was written";
    const std::string said = Err();
    if (c.message == nullptr) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(LineCount(said), 1u) << said;
  }
}

// A signal stops the run between two records: whole records only, one log line for each of them,
// a message that says so, and the exit status a shell reports for the signal.
TEST_F(CliProcessTest, ASignalStopsTheRunBetweenTwoRecords) {
  const std::string big = BigSource();
  const Bytes bigBytes = testing::ReadBytes(big);
  const Bytes bigClean = EngineDestination(big);
  // Every signal whose default would end the program, with the log short of the records written.
  const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
                                                 {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
                                                 {SIGALRM, "SIGALRM"}};
  for (const auto& [signal, name] : signals) {
    SCOPED_TRACE(name);
    std::filesystem::remove(destination);
    // Nobody reads the log until the signal is sent, so the run cannot end before it.
    TRunning running = Start(Arguments({}, big, destination), NullDevice(), Pipe(), File(errPath));
    ASSERT_TRUE(WaitForSize(destination, profile.RecordSize));
    ASSERT_EQ(::kill(running.Pid, signal), 0);
    const TFinished finished = Finish(running);

    EXPECT_EQ(finished.Signal, 0) << "the signal ended the program";
    EXPECT_EQ(finished.ExitStatus, 128 + signal);
    const Bytes written = testing::ReadBytes(destination);
    ASSERT_EQ(written.size() % profile.RecordSize, 0u) << "a part of a record";
    const std::size_t records = written.size() / profile.RecordSize;
    EXPECT_GT(records, 0u);
    EXPECT_LT(records, kBigRecords) << "the run was not stopped";
    EXPECT_TRUE(std::equal(written.begin(), written.end(), bigClean.begin())) << "not the run's first records";
    EXPECT_EQ(LineCount(finished.Out), records) << "the log is not the lines of the records written";
    EXPECT_EQ(ErrBesideUncarriedEntries(), "tolmar-convert: " + destination + ": interrupted by " + std::string(name) + ": the destination holds the " +
                         std::to_string(records) + (records == 1 ? " whole record" : " whole records") +
                         " written before it, and the log their lines\n");
    EXPECT_TRUE(testing::ReadBytes(big) == bigBytes);
  }
}

// A log that cannot be written never stops the conversion: it runs to its end, says that the log
// was lost and why, and exits with 4.
TEST_F(CliProcessTest, ALostLogEndsNothingButIsReported) {
  const std::string big = BigSource();
  const Bytes bigClean = EngineDestination(big);
  {
    SCOPED_TRACE("a reader that goes away after the first line (| head -1)");
    TRunning running = Start(Arguments({}, big, destination), NullDevice(), Pipe(), File(errPath));
    std::string first;
    char c = 0;
    while (first.find('\n') == std::string::npos && ::read(running.Pipe, &c, 1) == 1) first += c;
    EXPECT_TRUE(first.starts_with("zapis:") || first.starts_with("b/z:")) << first;
    ::close(running.Pipe);
    running.Pipe = -1;
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.Signal, 0) << "killed by a broken pipe";
    EXPECT_EQ(finished.ExitStatus, kLogLost);
    EXPECT_TRUE(testing::ReadBytes(destination) == bigClean) << "the run did not go on to its end";
    const std::string err = Err();
    EXPECT_NE(err.find(": the log was lost: standard output could not be written (Broken pipe)"),
              std::string::npos)
        << err;
    // The pipe took lines that the reader which went away never read.
    EXPECT_NE(err.find("; it holds at most "), std::string::npos) << err;
  }
  {
    SCOPED_TRACE("a full device (> /dev/full)");
    std::filesystem::remove(destination);
    TRunning running = Start(Arguments({}, source, destination), NullDevice(), File("/dev/full"), File(errPath));
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, kLogLost);
    EXPECT_TRUE(testing::ReadBytes(destination) == cleanDestination);
    const std::string err = Err();
    EXPECT_NE(err.find("the log was lost: standard output could not be written (No space left on device); it holds "
                       "0 of the 60 lines, and the run went on to its end without the rest\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(err.find("Koniec\n") < err.find("the log was lost")) << "the notices still come: " << err;
  }
  {
    SCOPED_TRACE("a run that fails for its own reason says 1");
    std::filesystem::remove(destination);
    Bytes broken = sourceBytes;
    testing::RecordIn(profile, broken, 2).Date({2011, 0, 0});
    testing::WriteBytes(folder.Path("broken.dat"), broken);
    TRunning running =
        Start(Arguments({}, folder.Path("broken.dat"), destination), NullDevice(), File("/dev/full"), File(errPath));
    EXPECT_EQ(Finish(running).ExitStatus, kFailed);
  }
}

// A standard output that takes nothing (closed by the shell, a full device) never passes for one
// that took the log, the report or the usage: each says so on standard error, with its failure.
TEST_F(CliProcessTest, AStandardOutputThatTookNothingIsNeverTakenForWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    TStream out;
    int exitStatus;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a run, standard output closed", Arguments({}, source, destination), Closed(), kLogLost,
       ": the log was lost: standard output could not be written (Bad file descriptor)"},
      {"a preview, standard output closed", {"--preview", source}, Closed(), kFailed,
       "tolmar-convert: the report could not be written to standard output (Bad file descriptor)"},
      {"a brief preview, a full device", {"--preview", "--brief", source}, File("/dev/full"), kFailed,
       "tolmar-convert: the report could not be written to standard output (No space left on device)"},
      {"the usage, a full device", {"--help"}, File("/dev/full"), kFailed,
       "tolmar-convert: the text could not be written to standard output (No space left on device)"},
      {"the usage, standard output closed", {"--help"}, Closed(), kFailed,
       "tolmar-convert: the text could not be written to standard output (Bad file descriptor)"},
      {"the version, a full device", {"--version"}, File("/dev/full"), kFailed,
       "tolmar-convert: the text could not be written to standard output (No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    TRunning running = Start(c.arguments, NullDevice(), c.out, File(errPath));
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, c.exitStatus);
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes) << "the source was written";
    EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
  }
}

// Pipes, devices and the files of /proc are no record files: refused before anything is opened,
// with the window's message and a line saying what the name leads to. Nothing hangs.
TEST_F(CliProcessTest, APipeOrADeviceIsNeitherSourceNorDestination) {
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(folder.Path("a folder"));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string from, to;
    bool sourcePipe;  // standard input is a pipe with a writer that waits
    std::string_view message;
    const char* detail;
  };
  const Case cases[] = {
      {"source: a named pipe without a writer", {}, fifo, destination, false, kSourceMissingText,
       "the source is a named pipe (FIFO), not a regular file"},
      {"source: /dev/stdin from a pipe", {}, "/dev/stdin", destination, true, kSourceMissingText,
       "the source is a named pipe (FIFO)"},
      {"source: /dev/zero", {}, "/dev/zero", destination, false, kSourceMissingText, "the source is a character device"},
      {"source: /dev/urandom", {"--dry-run"}, "/dev/urandom", destination, false, kSourceMissingText,
       "the source is a character device"},
      {"source: a file of /proc", {}, "/proc/self/status", destination, false, kSourceMissingText,
       "the source is no file of its own"},
      {"destination: a named pipe without a reader", {"--overwrite"}, source, fifo, false, kNoDestinationText,
       "the destination is a named pipe (FIFO)"},
      {"destination: a folder", {"--overwrite"}, source, folder.Path("a folder"), false, kNoDestinationText,
       "the destination is a folder, not a regular file"},
      {"destination: /dev/null", {"--overwrite"}, source, "/dev/null", false, kNoDestinationText,
       "the destination is a character device"},
      {"--verify against a pipe", {"--verify"}, source, "/dev/stdin", true, kNoDestinationText,
       "the destination is a named pipe (FIFO)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRunning running =
        Start(Arguments(c.options, c.from, c.to), c.sourcePipe ? Pipe() : NullDevice(), File(outPath), File(errPath));
    const TFinished finished = Finish(running);  // closes the writer's end only after the program ended
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_EQ(Text(testing::ReadBytes(outPath)), "");
    const std::string err = Err();
    // Both lines name the file they are about.
    const std::string named = "tolmar-convert: " + (c.message == kSourceMissingText ? c.from : c.to) + ": ";
    EXPECT_TRUE(err.starts_with(named + std::string(c.message) + "\n" + named + c.detail)) << err;
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
  }
}

// One record is one line: control bytes of a number are shown as their pictures in the log and in
// the notices, and a date pattern with one is refused.
TEST_F(CliProcessTest, ControlCharactersNeverBreakALineOrReachTheTerminal) {
  Bytes forged = sourceBytes;
  const std::size_t records = forged.size() / profile.RecordSize;
  for (std::size_t r = 0; r < records; ++r) {
    testing::RecordIn(profile, forged, r).Number("A\nzapis:\x1B]\r\x7F");
  }
  testing::WriteBytes(source, forged);
  const TFinished finished = Run(Arguments({}, source, destination));
  ASSERT_EQ(finished.ExitStatus, 0) << Err();
  EXPECT_EQ(LineCount(finished.Out), records);
  const std::string err = Err();
  for (const std::string& text : {finished.Out, err}) {
    EXPECT_EQ(text.find_first_of(std::string("\x1B\r\x7F", 3)), std::string::npos) << text;
  }
  EXPECT_NE(finished.Out.find(" A\u240Azapis:\u241B]\u240D\u2421\n"), std::string::npos) << finished.Out;
  EXPECT_NE(err.find("Error A\u240Azapis:\u241B]"), std::string::npos) << "a notice of the file: " << err;
  EXPECT_EQ(err.substr(err.size() - 7), "Koniec\n");

  std::filesystem::remove(destination);
  const TFinished pattern = Run({"--edition", edition, "--date-format", "d\nM\ny", source, destination});
  EXPECT_EQ(pattern.ExitStatus, kRefused);
  EXPECT_NE(Err().find("--date-format: \"d\u240AM\u240Ay\" holds a control character"), std::string::npos) << Err();
  EXPECT_FALSE(std::filesystem::exists(destination));
}

// A dry run and a verification never write the source: they read it through a read-only opening,
// and no writer's close is ever seen on it. A source that the run could not open for writing fails
// the dry run as it fails the run; a verification only compares, and goes on.
TEST_F(CliProcessTest, DryRunAndVerifyOpenTheSourceForReadingOnly) {
  ASSERT_EQ(Run(Arguments({}, source, destination)).ExitStatus, 0);
  Immutable immutable(source);
  if (!immutable.Holds()) GTEST_SKIP() << "no immutable files here (needs root and a file system with the attribute)";
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, source.c_str(), IN_CLOSE_WRITE | IN_MODIFY), 0);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int status;
    const char* err;  // the last line
    std::size_t logLines;
  };
  const Case cases[] = {
      {"--dry-run predicts the run's refusal", {"--dry-run"}, kFailed, "File access denied.", 0},
      {"--verify", {"--verify"}, 0, ": identical: all 60 records match byte for byte", 0},
      {"--verify with its log", {"--verify", "--log"}, 0, ": identical: all 60 records match byte for byte", 60},
      {"a real run opens the source for writing too, and is refused", {"--overwrite"}, kFailed, "File access denied.",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFinished finished = Run(Arguments(c.options, source, destination));
    EXPECT_EQ(finished.ExitStatus, c.status);
    const std::string err = Err();
    EXPECT_TRUE(err.ends_with(std::string(c.err) + "\n")) << err;
    EXPECT_EQ(LineCount(finished.Out), c.logLines) << finished.Out;
    EXPECT_TRUE(testing::ReadBytes(destination) == cleanDestination);
  }
  char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "the source was opened for writing";
  ::close(watch);
  EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
}

// A dry run creates nothing, but where the run would fail to create its destination, the dry run
// fails the same way.
TEST_F(CliProcessTest, ADryRunFailsWhereTheRunWouldFailToCreateTheDestination) {
  const std::string locked = folder.Path("locked");
  std::filesystem::create_directory(locked);
  const std::string lockedFile = folder.Path("locked.dat");
  testing::WriteBytes(lockedFile, {'x'});
  const std::string dangling = folder.Path("dangling.dat");
  std::filesystem::create_symlink(folder.Path("no such folder/x.dat"), dangling);
  struct Case {
    const char* name;
    std::string to;
    std::string immutable;  // made immutable (or flag) for the case
    std::string last;  // what both reports end with
    int status;
    int flag = FS_IMMUTABLE_FL;
    std::string from = "";  // the source, when not the test's own
  };
  const Case cases[] = {
      // The window's "Invalid filename" and, on a line of its own, what the system said.
      {"a missing folder", folder.Path("no such folder/out.dat"), "",
       "Invalid filename.\ntolmar-convert: " + folder.Path("no such folder/out.dat") +
           ": a folder on its path does not exist (" + std::strerror(ENOENT) + ")",
       kFailed},
      {"a file where a folder should be", source + "/out.dat", "",
       "Invalid filename.\ntolmar-convert: " + source + "/out.dat: a folder on its path does not exist (" +
           std::strerror(ENOTDIR) + ")",
       kFailed},
      // Refused by both before anything is opened: a link to nothing names no file to replace.
      {"a link into a missing folder", dangling, "", "the destination is a symbolic link that leads to no file",
       kRefused},
      {"a folder that may not be written", locked + "/out.dat", locked, "File access denied.", kFailed},
      {"an existing destination that may not be written", lockedFile, lockedFile, "File access denied.", kFailed},
      // chattr +a: the opening for reading and writing is refused, and so is the emptying.
      {"an append-only destination", lockedFile, lockedFile, "File access denied.", kFailed, FS_APPEND_FL},
      {"an append-only source", destination, folder.Path("append-only.dat"), "File access denied.", kFailed,
       FS_APPEND_FL, folder.Path("append-only.dat")},
  };
  testing::WriteBytes(folder.Path("append-only.dat"), sourceBytes);
  std::string unprovoked;  // the cases this system cannot set up
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Immutable> immutable;
    if (!c.immutable.empty()) {
      immutable.emplace(c.immutable, c.flag);
      if (!immutable->Holds()) {
        unprovoked += std::string(unprovoked.empty() ? "" : ", ") + c.name;
        continue;
      }
    }
    const std::string& from = c.from.empty() ? source : c.from;
    const TFinished run = Run(Arguments({"--overwrite"}, from, c.to));
    const std::string runErr = Err();
    const TFinished dry = Run(Arguments({"--dry-run"}, from, c.to));
    const std::string dryErr = Err();
    EXPECT_EQ(run.ExitStatus, c.status) << runErr;
    EXPECT_EQ(dry.ExitStatus, c.status) << dryErr;
    EXPECT_TRUE(runErr.ends_with(std::string(c.last) + "\n")) << runErr;
    EXPECT_TRUE(dryErr.ends_with(std::string(c.last) + "\n")) << dryErr;
    EXPECT_EQ(dry.Out, "") << "the dry run stopped before the first record";
    EXPECT_FALSE(std::filesystem::exists(locked + "/out.dat"));
    if (c.flag == FS_APPEND_FL) {
      EXPECT_EQ(std::filesystem::file_size(c.immutable), c.from.empty() ? 1u : sourceBytes.size());
    }
  }
  if (!unprovoked.empty()) {
    GTEST_SKIP() << "not tested here, as no immutable files can be made (needs root and a file system with the "
                    "attribute): "
                 << unprovoked;
  }
}

// Messages that said something else than what happened.
TEST_F(CliProcessTest, MessagesSayWhatHappened) {
  {
    SCOPED_TRACE("an existing source whose name is longer than the system looks up");
    // Folders nested by their descriptors: no single name of them is too long to make or remove.
    std::string longPath = folder.Root().string();
    std::vector<int> levels = {::open(longPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    const std::string part(200, 'd');
    while (longPath.size() < 4200) {
      ASSERT_EQ(::mkdirat(levels.back(), part.c_str(), 0755), 0);
      levels.push_back(::openat(levels.back(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      longPath += "/" + part;
    }
    const int file = ::openat(levels.back(), "in.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::write(file, sourceBytes.data(), sourceBytes.size()), static_cast<ssize_t>(sourceBytes.size()));
    ::close(file);
    const auto removeLevels = [&levels, &part] {
      ::unlinkat(levels.back(), "in.dat", 0);
      for (std::size_t i = levels.size() - 1; i > 0; --i) {
        ::close(levels[i]);
        ::unlinkat(levels[i - 1], part.c_str(), AT_REMOVEDIR);
      }
      ::close(levels[0]);
    };
    const TFinished finished = Run(Arguments({}, longPath + "/in.dat", destination));
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_NE(Err().find("the source's name is longer than the system looks up"), std::string::npos) << Err();
    removeLevels();
  }
  {
    SCOPED_TRACE("an empty source verified against an empty destination");
    testing::WriteBytes(folder.Path("empty.dat"), {});
    testing::WriteBytes(folder.Path("empty-3.dat"), {});
    const TFinished finished = Run(Arguments({"--verify"}, folder.Path("empty.dat"), folder.Path("empty-3.dat")));
    EXPECT_EQ(finished.ExitStatus, 0);
    EXPECT_EQ(Err(), "tolmar-convert: " + folder.Path("empty.dat") + ": Koniec\ntolmar-convert: " +
                         folder.Path("empty-3.dat") + ": identical: the destination is empty, and this run writes no records\n");
  }
  for (const char* option : {"--help=1", "--version=yes"}) {
    SCOPED_TRACE(option);
    const TFinished finished = Run({option});
    EXPECT_EQ(finished.ExitStatus, kRefused);
    const std::string name = std::string(option).substr(0, std::string(option).find('='));
    EXPECT_TRUE(Err().starts_with("tolmar-convert: " + name + " takes no value\n")) << Err();
  }
  {
    SCOPED_TRACE("--overwrite names the file it really opens");
    testing::WriteBytes(destination, {'o', 'l', 'd'});
    const TFinished finished = Run(Arguments({"--overwrite"}, source, destination + "\r"));
    EXPECT_EQ(finished.ExitStatus, 0);
    EXPECT_NE(Err().find("yes (--overwrite): \"" + destination + "\u240D\" is created; the file named without"),
              std::string::npos)
        << Err();
    EXPECT_TRUE(testing::ReadBytes(destination) == (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(testing::ReadBytes(destination + "\r") == cleanDestination);
  }
}

// A standard stream that nobody reads holds the run in its write; a signal ends that wait, the run
// stops between two records, and what the stream took is whole lines. Standard output: the one
// closing line says what the destination holds and exactly how many lines of the log got out.
// Standard error (a notice for every record with a VAT rate that has no slot): the closing line
// is written only if it goes through at once, and the log is whole.
TEST_F(CliProcessTest, ASignalWhileNobodyReadsAStreamEndsTheRunWithWholeLines) {
  struct TSource {
    std::string Path;
    std::uint64_t Records;
    Bytes Before, Clean;
  };
  TSource big{BigSource(), kBigRecords, {}, {}};
  TSource notices{NoticesSource(), kNoticesRecords, {}, {}};
  for (TSource* file : {&big, &notices}) {
    file->Before = testing::ReadBytes(file->Path);
    file->Clean = EngineDestination(file->Path);
  }
  struct Case {
    const char* name;
    int signal;
    const char* signalName;
    const TSource& source;
    bool stalledError;  // standard error is the pipe nobody reads, not standard output
  };
  const Case cases[] = {
      {"standard output, SIGTERM", SIGTERM, "SIGTERM", big, false},
      {"standard output, SIGINT", SIGINT, "SIGINT", big, false},
      {"standard error, SIGTERM", SIGTERM, "SIGTERM", notices, true},
      {"standard error, SIGINT", SIGINT, "SIGINT", notices, true},
      {"standard error, SIGQUIT", SIGQUIT, "SIGQUIT", notices, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    const std::vector<std::string> arguments = Arguments({}, c.source.Path, destination);
    // A pipe of one page, which a few hundred notices fill.
    TRunning running = c.stalledError ? Start(arguments, NullDevice(), File(outPath), Pipe(4096))
                                      : Start(arguments, NullDevice(), Pipe(), File(errPath));
    ASSERT_TRUE(WaitUntilWritingToAFullPipe(running.Pid));
    ASSERT_EQ(::kill(running.Pid, c.signal), 0);
    // The reader stays away (| sleep 30) until the program has ended, then drains the pipe. A
    // program still waiting on it after a minute fails the test.
    const TFinished finished = Finish(running, false);

    EXPECT_EQ(finished.Signal, 0) << "the signal ended the program";
    EXPECT_EQ(finished.ExitStatus, 128 + c.signal);
    const Bytes written = testing::ReadBytes(destination);
    ASSERT_EQ(written.size() % profile.RecordSize, 0u) << "a part of a record";
    const std::size_t records = written.size() / profile.RecordSize;
    EXPECT_LT(records, c.source.Records) << "the run was not stopped";
    EXPECT_TRUE(std::equal(written.begin(), written.end(), c.source.Clean.begin()));
    EXPECT_TRUE(testing::ReadBytes(c.source.Path) == c.source.Before);
    const std::string tail = finished.Out.substr(finished.Out.size() - std::min<std::size_t>(finished.Out.size(), 80));
    EXPECT_TRUE(finished.Out.empty() || finished.Out.ends_with("\n")) << "a torn line at the end: " << tail;
    if (c.stalledError) {
      EXPECT_EQ(LineCount(Text(testing::ReadBytes(outPath))), records) << "the log is not the lines of the records";
      EXPECT_NE(finished.Out.find("Error "), std::string::npos) << "no notice went out before the pipe was full";
      continue;
    }
    const std::string err = ErrBesideUncarriedEntries();
    EXPECT_EQ(LineCount(err), 1u) << err;
    const std::string lines = std::to_string(LineCount(finished.Out));
    EXPECT_EQ(err, "tolmar-convert: " + destination + ": interrupted by " + std::string(c.signalName) +
                       ": the destination holds the " + std::to_string(records) +
                       (records == 1 ? " whole record" : " whole records") + " written before it; the log holds " +
                       lines + " of their lines, as standard output could not be written (nobody read it when the "
                       "run was stopped)\n");
    EXPECT_NE(lines, "0") << "a full pipe's lines went out";
  }
}

// --preview writes its report on standard output, so that stream may not be its source, nor
// standard error; and what is not a regular file is refused as the run refuses it.
TEST_F(CliProcessTest, APreviewNeitherWritesIntoItsSourceNorReadsWhatIsNoFile) {
  const std::string hardLink = folder.Path("second name.dat");
  std::filesystem::create_hard_link(source, hardLink);
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    TStream out, err;
    const char* message;  // on whichever stream is not the source
  };
  // "tolmar-convert: NAME: " before each line
  const auto missing = [](const std::vector<std::string>& arguments) {
    const std::string named = "tolmar-convert: " + arguments.back() + ": ";
    return named + std::string(kSourceMissingText) + "\n" + named + "the source is ";
  };
  const Case cases[] = {
      {"--preview S >> S", {"--preview", source}, AppendTo(source), File(errPath),
       "standard output is the source file"},
      {"--preview --edition E S >> S", {"--preview", "--edition", edition, source}, AppendTo(source), File(errPath),
       "standard output is the source file"},
      {"through a hard link", {"--preview", hardLink}, AppendTo(source), File(errPath),
       "standard output is the source file"},
      {"--preview S 2>> S", {"--preview", "--edition", edition, source}, File(outPath), AppendTo(source),
       "standard error is the source file"},
      {"/dev/zero", {"--preview", "/dev/zero"}, File(outPath), File(errPath), "a character device"},
      {"a named pipe", {"--preview", "--edition", edition, fifo}, File(outPath), File(errPath), "a named pipe"},
      {"a file of /proc", {"--preview", "/proc/self/status"}, File(outPath), File(errPath), "no file of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(outPath, {});
    testing::WriteBytes(errPath, {});
    TRunning running = Start(c.arguments, NullDevice(), c.out, c.err);
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes) << "the preview wrote into its source";
    const bool errAimed = c.err.Path == source;
    const std::string said = Text(testing::ReadBytes(errAimed ? outPath : errPath));
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    if (c.out.Path != source && !errAimed) {
      EXPECT_TRUE(said.starts_with(missing(c.arguments))) << said;
      EXPECT_EQ(Text(testing::ReadBytes(outPath)), "") << "a report of what is no file";
    }
  }
}

const std::string kStrace = "/usr/bin/strace";

// Whether strace is here and may trace (a container may forbid ptrace).
bool StraceTraces() {
  return std::filesystem::exists(kStrace) &&
         std::system((kStrace + " -o /dev/null true >/dev/null 2>&1").c_str()) == 0;
}

// The environment setting for a traced run: LeakSanitizer cannot work under ptrace, so a sanitizer
// build leaves the leak check to the untraced runs.
std::string UntracedLeakCheck() {
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0";
}

// The real system's race: strace holds the run's opening of a name while the test gives that name
// to a device or a pipe. What was opened is refused, nothing is written, nothing hangs.
TEST_F(CliProcessTest, ANameSwappedWhileTheRunOpensItIsRefused) {
  const std::string strace = kStrace;
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string victim = folder.Path("victim.dat");
  const Bytes victimBytes = {'v', 'i', 'c', 't', 'i', 'm'};
  testing::WriteBytes(victim, victimBytes);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool swapSource;
    std::string target;  // what the name becomes a link to
    std::string box;
    const char* detail;
    const char* end;  // how the report ends
  };
  const Case cases[] = {
      {"the destination becomes a link to /dev/null", {"--overwrite"}, false, "/dev/null",
       std::string(kNoDestinationText), "the destination is a character device", ", not a regular file\n"},
      {"the source becomes a link to a named pipe", {}, true, fifo, std::string(kSourceMissingText),
       "the source is a named pipe (FIFO)", ", not a regular file\n"},
      // --overwrite was about the file that was there: the file a link leads to now is not replaced.
      {"the destination becomes a link to another file", {"--overwrite"}, false, victim,
       std::string(kDestinationGoneText) + ".", "its name leads to another file than the one checked",
       "nothing was written\n"},
  };
  const std::string trace = folder.Path("trace");
  const std::string untracedLeaks = UntracedLeakCheck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    if (!c.swapSource) testing::WriteBytes(destination, {'o', 'l', 'd'});
    const std::string& name = c.swapSource ? source : destination;
    const Bytes before = testing::ReadBytes(name);
    std::filesystem::remove(trace);
    TRunning running = Start(Arguments(c.options, source, destination), NullDevice(), File(outPath), File(errPath),
                             {strace, "-f", "-o", trace, "-E", untracedLeaks, "-P", name, "-e", "trace=openat",
                              "-e", "inject=openat:delay_enter=2000000"});
    ASSERT_TRUE(WaitForText(trace, "openat(AT_FDCWD, \"" + name + "\""));
    std::filesystem::rename(name, name + ".moved");
    std::filesystem::create_symlink(c.target, name);
    const TFinished finished = Finish(running);

    EXPECT_EQ(finished.ExitStatus, kRefused);
    const std::string err = Err();
    const std::string named = "tolmar-convert: " + name + ": ";
    EXPECT_NE(err.find(named + c.box + "\n" + named + c.detail), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with(c.end)) << err;
    EXPECT_TRUE(testing::ReadBytes(victim) == victimBytes) << "a file that was never checked was written";
    EXPECT_EQ(finished.Out, "");
    EXPECT_TRUE(testing::ReadBytes(name + ".moved") == before);
    if (c.swapSource) {
      EXPECT_FALSE(std::filesystem::exists(destination)) << "a destination was created";
    }
    std::filesystem::remove(name);
    std::filesystem::rename(name + ".moved", name);
  }
}

// The lines of an strace log and the descriptor that an opening of a name returned.
class TTraceLog {
 public:
  explicit TTraceLog(const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines_.push_back(text.substr(start, end - start));
  }
  // The line of the first call that holds every piece, from the line after `from`; npos when none.
  std::size_t Find(std::initializer_list<std::string> pieces, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines_.size(); ++i) {
      if (std::all_of(pieces.begin(), pieces.end(),
                      [&](const std::string& piece) { return lines_[i].find(piece) != std::string::npos; }))
        return i;
    }
    return std::string::npos;
  }
  // The number after "= " on a line: the descriptor an opening returned.
  std::string Result(std::size_t line) const {
    const std::size_t at = lines_[line].rfind("= ");
    return at == std::string::npos ? std::string() : lines_[line].substr(at + 2);
  }
  const std::string& Last() const { return lines_.back(); }

 private:
  std::vector<std::string> lines_;
};

// Done means on the disk: the destination's descriptor is synced before it is closed and before the
// program exits 0, and a new destination's folder entry is synced too.
TEST_F(CliProcessTest, TheDestinationIsSyncedBeforeTheRunEnds) {
  const std::string strace = kStrace;
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  struct Case {
    const char* name;
    bool existing;  // the destination is there before the run, and replaced
    bool folderSynced;
  };
  const Case cases[] = {
      {"a new destination: its data and its folder entry", false, true},
      {"a replaced destination: its data; its entry is old", true, false},
  };
  const std::string trace = folder.Path("trace");
  const std::string destinationFolder = destination.substr(0, destination.rfind('/'));
  const std::string untracedLeaks = UntracedLeakCheck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    if (c.existing) testing::WriteBytes(destination, {'o', 'l', 'd'});
    std::filesystem::remove(trace);
    TRunning running = Start(Arguments(c.existing ? std::vector<std::string>{"--overwrite"} : std::vector<std::string>{},
                                       source, destination),
                             NullDevice(), File(outPath), File(errPath),
                             {strace, "-f", "-o", trace, "-E", untracedLeaks, "-e",
                              "trace=fsync,fdatasync,openat,close"});
    const TFinished finished = Finish(running);
    ASSERT_EQ(finished.ExitStatus, 0) << Err();
    EXPECT_EQ(testing::ReadBytes(destination), cleanDestination);

    const TTraceLog log(Text(testing::ReadBytes(trace)));
    const std::size_t opened = log.Find({"openat(", "\"" + destination + "\"", "O_RDWR"});
    ASSERT_NE(opened, std::string::npos) << "the destination's opening is not in the trace";
    const std::string fd = log.Result(opened);
    const std::size_t synced = log.Find({"fsync(" + fd + ")", "= 0"}, opened + 1);
    const std::size_t closed = log.Find({"close(" + fd + ")"}, opened + 1);
    EXPECT_NE(synced, std::string::npos) << "the destination was never synced";
    EXPECT_LT(synced, closed) << "the destination was closed before it was synced";
    EXPECT_NE(log.Last().find("+++ exited with 0 +++"), std::string::npos) << log.Last();

    const std::size_t folderOpened = log.Find({"openat(", "\"" + destinationFolder + "\"", "O_DIRECTORY"});
    if (!c.folderSynced) {
      EXPECT_EQ(folderOpened, std::string::npos) << "a replaced destination's folder was synced";
      continue;
    }
    ASSERT_NE(folderOpened, std::string::npos) << "the new destination's folder was never opened";
    const std::size_t folderSynced = log.Find({"fsync(" + log.Result(folderOpened) + ")", "= 0"}, folderOpened + 1);
    EXPECT_NE(folderSynced, std::string::npos) << "the new destination's folder was never synced";
    EXPECT_GT(folderSynced, synced) << "the entry was synced before the data";
  }
}

// The first line of every --scan list.
const std::string kScanHeader =
    "# name\tprogram\tcertainty\tsize\trecords\ttrailing\tfirst\tlast\tcopied\tconverted\tstop\treason";

// --scan reads every file of a folder and writes its list on standard output: a standard stream
// aimed at one of those files (the scanned file itself, or any file of the folder) is refused
// before anything is written, on the other stream where there is one.
TEST_F(CliProcessTest, AScanNeverWritesIntoAFileItLists) {
  testing::ScratchFolder scanned;
  const std::string record = scanned.Path("REC.DAT");
  testing::WriteBytes(record, sourceBytes);
  std::filesystem::create_directory(scanned.Path("sub"));
  const std::string deeper = scanned.Path("sub/notes.txt");
  testing::WriteBytes(deeper, {'n', 'o', 't', 'e', 's', '\n'});
  struct Case {
    const char* name;
    std::string scannedPath;
    TStream out, err;
    std::string aimedAt;      // the listed file a stream writes to
    const char* said;         // on the stream that is not aimed there; "" when both are
  };
  const std::string root = scanned.Root().string();
  const Case cases[] = {
      {"--scan R.DAT >>R.DAT", record, AppendTo(record), File(errPath), record,
       "standard output is a file the scan lists (REC.DAT): the list would be written into its records"},
      {"--scan d 2>>d/REC.DAT", root, File(outPath), AppendTo(record), record,
       "standard error is a file the scan lists (REC.DAT): the messages would be written into its records"},
      {"--scan d >>d/sub/notes.txt", root, AppendTo(deeper), File(errPath), deeper,
       "standard output is a file the scan lists (sub/notes.txt): the list would be written into its records"},
      {"both streams into d/REC.DAT", root, AppendTo(record), AppendTo(record), record, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(outPath, {});
    testing::WriteBytes(errPath, {});
    const Bytes before = testing::ReadBytes(c.aimedAt);
    TRunning running = Start({"--scan", c.scannedPath}, NullDevice(), c.out, c.err);
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, kRefused);
    EXPECT_TRUE(testing::ReadBytes(c.aimedAt) == before) << "the scan wrote into a file it lists";
    const std::string said = Text(testing::ReadBytes(c.err.Path == c.aimedAt ? outPath : errPath));
    if (*c.said == '\0') {
      EXPECT_EQ(Text(testing::ReadBytes(outPath)) + Err(), "");
      continue;
    }
    EXPECT_EQ(said, "tolmar-convert: " + c.scannedPath + ": " + c.said + "; send it elsewhere\n");
  }
}

// The tracee that strace started: its only child.
pid_t TracedChild(pid_t strace) {
  const std::string children = "/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) + "/children";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = Text(testing::ReadBytes(children));
    if (!text.empty()) return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// A signal ends the scan promptly wherever it comes: in the middle of a folder of names that are
// passed over (strace slows every readlink, which resolving a link takes, so that the walk lasts
// minutes), and while the list waits for a reader of standard output that never comes.
TEST_F(CliProcessTest, ASignalStopsTheScanWhileItWalksAndWhileItsListWaits) {
  testing::ScratchFolder links;
  for (int i = 0; i < 2000; ++i) {
    std::filesystem::create_symlink("nowhere" + std::to_string(i), links.Path("link" + std::to_string(i)));
  }
  testing::ScratchFolder files;
  for (int i = 0; i < 200; ++i) testing::WriteBytes(files.Path("notes" + std::to_string(i) + ".txt"), {'n', '\n'});
  const std::string linksRoot = links.Root().string();
  const std::string filesRoot = files.Root().string();
  if (StraceTraces()) {
    SCOPED_TRACE("a folder of links leading nowhere");
    const std::string trace = folder.Path("trace");
    TRunning running = Start({"--scan", linksRoot}, NullDevice(), File(outPath), File(errPath),
                             {kStrace, "-f", "-o", trace, "-E", UntracedLeakCheck(), "-e", "trace=readlink", "-e",
                              "inject=readlink:delay_enter=20000"});
    ASSERT_TRUE(WaitForText(trace, "readlink(\"" + linksRoot + "/link"));
    const pid_t scan = TracedChild(running.Pid);
    ASSERT_GT(scan, 0);
    ASSERT_EQ(::kill(scan, SIGTERM), 0);
    const TFinished finished = Finish(running);
    EXPECT_EQ(finished.ExitStatus, 128 + SIGTERM);
    EXPECT_EQ(Text(testing::ReadBytes(outPath)), kScanHeader + "\n");
    EXPECT_NE(Err().find("tolmar-convert: " + linksRoot + ": the scan was stopped by SIGTERM before the first file "
                         "was checked\n"),
              std::string::npos)
        << Err();
  }
  {
    SCOPED_TRACE("a list nobody reads");
    TRunning running = Start({"--scan", filesRoot}, NullDevice(), Pipe(4096), File(errPath));
    ASSERT_TRUE(WaitUntilWritingToAFullPipe(running.Pid));
    ASSERT_EQ(::kill(running.Pid, SIGTERM), 0);
    const TFinished finished = Finish(running, false);
    EXPECT_EQ(finished.Signal, 0);
    EXPECT_EQ(finished.ExitStatus, 128 + SIGTERM);
    EXPECT_TRUE(finished.Out.ends_with("\n")) << "a torn line at the end";
    const std::string err = Err();
    EXPECT_TRUE(err.starts_with("tolmar-convert: " + filesRoot + ": the scan was stopped by SIGTERM while its list was "
                                "written; standard output took " +
                                std::to_string(LineCount(finished.Out)) + " of its 201 lines (nobody read it when "
                                "the run was stopped)\n"))
        << err;
  }
}

// The real system's race: strace holds the scan's opening of a name while the test gives that
// name to a link to a record file outside the folder, or to a pipe. What the name leads to now is
// neither read nor listed as the file's: the file changed while it was scanned.
TEST_F(CliProcessTest, ANameSwappedWhileTheScanOpensItIsNotRead) {
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  testing::ScratchFolder scanned;
  const std::string root = std::filesystem::canonical(scanned.Root()).string();
  const std::string name = root + "/REC.DAT";
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::string target;  // what the name becomes a link to
  };
  const Case cases[] = {
      {"a link to a record file outside the folder", source},
      {"a link to a named pipe", fifo},
  };
  const std::string trace = folder.Path("trace");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(name);
    testing::WriteBytes(name, {'n', 'o', 't', 'e', 's', '\n'});
    std::filesystem::remove(trace);
    TRunning running = Start({"--scan", root}, NullDevice(), File(outPath), File(errPath),
                             {kStrace, "-f", "-o", trace, "-E", UntracedLeakCheck(), "-P", name, "-e", "trace=openat",
                              "-e", "inject=openat:delay_enter=2000000"});
    ASSERT_TRUE(WaitForText(trace, "openat(AT_FDCWD, \"" + name + "\""));
    std::filesystem::rename(name, name + ".moved");
    std::filesystem::create_symlink(c.target, name);
    const TFinished finished = Finish(running);

    EXPECT_EQ(finished.ExitStatus, 0) << Err();
    EXPECT_EQ(Text(testing::ReadBytes(outPath)), kScanHeader + "\nREC.DAT\t-\tnone\t-\t-\t-\t-\t-\t-\t-\t-\t" +
                                "the file was changed while the folder was scanned: its name leads to another file now, which was not read" + "\n");
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
    std::filesystem::remove(name);
    std::filesystem::rename(name + ".moved", name);
  }
}

// A date pattern that would break the log's line, turn it around or is no text at all is refused,
// and the refusal shows it without obeying it.
TEST_F(CliProcessTest, ADatePatternThatWouldNotReadAsOneLineIsRefused) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string raw;  // what must not reach the terminal
    const char* said;
  };
  const Case cases[] = {
      {"next line U+0085", "yyyy\u0085MM.dd", "\u0085", "\"yyyyU+0085MM.dd\" holds a control character (U+0085)"},
      {"line separator U+2028", "yyyy\u2028MM.dd", "\u2028",
       "\"yyyyU+2028MM.dd\" holds a line or paragraph separator (U+2028)"},
      {"right-to-left override U+202E", "dd.MM.\u202Eyyyy", "\u202E",
       "\"dd.MM.U+202Eyyyy\" holds a format character (U+202E)"},
      {"a byte that is not UTF-8", "yyyy\xFFMM.dd", "\xFF", "\"yyyy\\xFFMM.dd\" is not valid UTF-8 (byte 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFinished finished = Run({"--edition", edition, "--date-format", c.pattern, source, destination});
    EXPECT_EQ(finished.ExitStatus, kRefused);
    const std::string err = Err();
    EXPECT_NE(err.find(std::string("tolmar-convert: --date-format: ") + c.said), std::string::npos) << err;
    EXPECT_EQ(err.find(c.raw), std::string::npos) << "shown raw: " << err;
    EXPECT_FALSE(std::filesystem::exists(destination));
  }
}

// The words say what is there, and a refusal with nothing written exits with 2.
TEST_F(CliProcessTest, RefusalsSayWhatIsThereAndExitWithTwo) {
  std::filesystem::create_symlink(folder.Path("loop.dat"), folder.Path("loop.dat"));
  std::filesystem::create_symlink(folder.Path("nowhere.dat"), folder.Path("dangling.dat"));
  std::filesystem::create_directory(folder.Path("a folder"));
  const std::string held = folder.Path("held.dat");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string from, to;
    int lock;  // flock held on the destination by another run: LOCK_EX, LOCK_SH, or 0
    int status;
    std::string err;
  };
  // The box's text and what was found, each line naming the file.
  const auto refused = [](const std::string& path, std::string_view box, const std::string& found) {
    const std::string named = "tolmar-convert: " + path + ": ";
    return named + std::string(box) + "\n" + named + found + "\n";
  };
  const Case cases[] = {
      {"a loop of links as destination", {"--overwrite"}, source, folder.Path("loop.dat"), 0, kRefused,
       refused(folder.Path("loop.dat"), kNoDestinationText, "the destination is a symbolic link that leads to no file")},
      {"a link to nothing as destination", {"--overwrite"}, source, folder.Path("dangling.dat"), 0, kRefused,
       refused(folder.Path("dangling.dat"), kNoDestinationText,
               "the destination is a symbolic link that leads to no file")},
      {"a folder as source", {}, folder.Path("a folder"), destination, 0, kRefused,
       refused(folder.Path("a folder"), kSourceMissingText, "the source is a folder, not a regular file")},
      {"a link to nothing as source", {}, folder.Path("dangling.dat"), destination, 0, kRefused,
       refused(folder.Path("dangling.dat"), kSourceMissingText, "the source is a symbolic link that leads to no file")},
      {"a destination named as a folder", {"--overwrite"}, source, source + "/", 0, kFailed,
       "tolmar-convert: " + source + "/: cannot create: Invalid filename.\n"},
      {"a destination another run is writing", {"--overwrite"}, source, held, LOCK_EX, kRefused, ""},
      {"a destination another run reads as its source", {"--overwrite"}, source, held, LOCK_SH, kRefused, ""},
      // A lock that any program may take: it cannot be told to be a run's.
      {"a source another program locks", {"--overwrite"}, held, destination, LOCK_EX, kRefused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(held, {'o', 'l', 'd'});
    const int other = c.lock != 0 ? ::open(held.c_str(), O_RDWR | O_CLOEXEC) : -1;
    if (c.lock != 0) {
      ASSERT_EQ(::flock(other, c.lock | LOCK_NB), 0);
    }
    const TFinished finished = Run(Arguments(c.options, c.from, c.to));
    if (other >= 0) ::close(other);
    EXPECT_EQ(finished.ExitStatus, c.status);
    const std::string err = Err();
    if (c.lock == 0) {
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(err.find("replaced"), std::string::npos) << err;
    } else {
      const std::string_view text = c.from == held        ? kSourceLockedText
                                    : c.lock == LOCK_EX ? kDestinationLockedText
                                                        : kDestinationReadText;
      // After the answer to the question, if any, the refusal names the file another run holds.
      const std::string line = "tolmar-convert: " + held + ": " + std::string(text) + ".\n";
      EXPECT_TRUE(err == line || err.ends_with("\n" + line)) << err;
    }
    EXPECT_TRUE(testing::ReadBytes(held) == (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("nowhere.dat")));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(testing::ReadBytes(source) == sourceBytes);
  }
}


// The real system's race at the end: strace holds the run's first read of the source, or the sync of
// the destination, while another program (the test) changes the file. The run that would have ended
// well fails, says what changed, exits 1, and the destination keeps the whole records written.
TEST_F(CliProcessTest, AFileChangedByAnotherProgramDuringTheRunFailsIt) {
  const std::string strace = kStrace;
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  const std::size_t r = profile.RecordSize;
  const std::string inner = folder.Path("inner");
  const std::string other = folder.Path("other.dat");
  struct Case {
    const char* name;
    bool atTheSource;  // held at the source's first read; otherwise at the destination's sync
    std::function<void(const std::string& file)> change;
    const char* detail;
    std::optional<std::size_t> recordsKept;  // in the destination; nullopt: it is gone
  };
  const Case cases[] = {
      {"the source cut to two records", true,
       [&](const std::string& file) { ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(2 * r)), 0); },
       "its size went from", 2},
      {"the source grown by half a record", true,
       [&](const std::string& file) {
         ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(sourceBytes.size() + r / 2)), 0);
       },
       "its size went from", sourceBytes.size() / r},
      {"the source's name given to another file", true,
       [&](const std::string& file) {
         testing::WriteBytes(other, sourceBytes);
         std::filesystem::rename(other, file);
       },
       "its name leads to another file now", sourceBytes.size() / r},
      {"the destination deleted", false, [](const std::string& file) { std::filesystem::remove(file); },
       "it was deleted while it was written", std::nullopt},
      {"the destination's folder removed", false,
       [&](const std::string&) { std::filesystem::remove_all(inner); }, "it was deleted while it was written",
       std::nullopt},
      {"the destination's name given to another file", false,
       [&](const std::string& file) {
         testing::WriteBytes(other, {'n', 'e', 'w'});
         std::filesystem::rename(other, file);
       },
       "its name leads to another file now", std::nullopt},
      // ln DST KEEP; rm DST: the file is there under its other name, its folder too.
      {"the destination's name removed, another name of it kept", false,
       [&](const std::string& file) {
         std::filesystem::create_hard_link(file, inner + "/kept.dat");
         std::filesystem::remove(file);
       },
       "its name was removed while it was written; the records written are in the same file under another name",
       std::nullopt},
  };
  const std::string trace = folder.Path("trace");
  const std::string untracedLeaks = UntracedLeakCheck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(source, sourceBytes);
    std::filesystem::create_directories(inner);
    const std::string target = inner + "/converted.dat";
    std::filesystem::remove(target);
    std::filesystem::remove(trace);
    const std::string& held = c.atTheSource ? source : target;
    const std::string call = c.atTheSource ? "read" : "fsync";
    TRunning running = Start(Arguments({}, source, target), NullDevice(), File(outPath), File(errPath),
                             {strace, "-f", "-o", trace, "-E", untracedLeaks, "-P", held, "-e", "trace=" + call,
                              "-e", "inject=" + call + ":delay_enter=1500000:when=1"});
    ASSERT_TRUE(WaitForText(trace, call + "("));
    c.change(held);
    const TFinished finished = Finish(running);

    EXPECT_EQ(finished.ExitStatus, kFailed);
    const std::string err = Err();
    const std::string named = "tolmar-convert: " + (c.atTheSource ? source : target) + ": ";
    const std::string text(c.atTheSource ? kSourceChangedText : kDestinationGoneText);
    EXPECT_NE(err.find(named + text + ".\n" + named + c.detail), std::string::npos) << err;
    EXPECT_EQ(err.find("Koniec"), std::string::npos) << "a completion was shown: " << err;
    if (c.recordsKept) {
      const Bytes kept(cleanDestination.begin(), cleanDestination.begin() + static_cast<std::ptrdiff_t>(*c.recordsKept * r));
      EXPECT_TRUE(testing::ReadBytes(target) == kept) << "the destination is not the whole records written";
    }
    std::filesystem::remove_all(inner);
  }
  testing::WriteBytes(source, sourceBytes);
}

// Another program changes the destination while the run writes it: strace slows each write of the
// destination, and the test cuts it, grows it, or writes past what the run has written so far. The
// run that would have ended well fails, says what it found, exits 1; and what is past the records
// written is cut, while a destination cut shorter is never filled up with zeros.
TEST_F(CliProcessTest, ADestinationAnotherProgramChangesWhileTheRunWritesItFailsIt) {
  const std::string strace = kStrace;
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  const std::size_t r = profile.RecordSize;
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
    const char* found;  // the start of the size the run found
  };
  const Case cases[] = {
      {"cut to nothing (truncate -s 0)", [](const std::string& file) { ASSERT_EQ(::truncate(file.c_str(), 0), 0); },
       "its size is "},
      {"grown (truncate -s 300000)",
       [](const std::string& file) { ASSERT_EQ(::truncate(file.c_str(), 300000), 0); }, "its size is "},
      {"written into past the records written so far (dd seek=... conv=notrunc)",
       [&](const std::string& file) {
         const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         const char junk[] = "junk!";
         EXPECT_EQ(::pwrite(fd, junk, 5, static_cast<off_t>(40 * r)), 5);
         ::close(fd);
       },
       "its size is "},
  };
  const std::string trace = folder.Path("trace");
  const std::string untracedLeaks = UntracedLeakCheck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    std::filesystem::remove(trace);
    TRunning running = Start(Arguments({}, source, destination), NullDevice(), File(outPath), File(errPath),
                             {strace, "-f", "-o", trace, "-E", untracedLeaks, "-P", destination, "-e", "trace=write",
                              "-e", "inject=write:delay_enter=20000"});
    ASSERT_TRUE(WaitForSize(destination, 5 * r));
    c.change(destination);
    const TFinished finished = Finish(running);

    EXPECT_EQ(finished.ExitStatus, kFailed);
    const std::string err = Err();
    const std::string named = "tolmar-convert: " + destination + ": ";
    EXPECT_NE(err.find(named + std::string(kDestinationChangedText) + ".\n" + named + c.found), std::string::npos)
        << err;
    EXPECT_NE(err.find("another program cut, grew or wrote into it"), std::string::npos) << err;
    EXPECT_EQ(err.find("Koniec"), std::string::npos) << "a completion was shown: " << err;
    EXPECT_LE(std::filesystem::file_size(destination), cleanDestination.size()) << "what was past the records stayed";
  }
}

// A new destination in a folder this user may pass through and write into but not read (a drop
// box, mode 1733): the folder cannot be opened to flush its entry, so the run flushes the file
// system of the destination itself (syncfs) before it says it is done.
TEST_F(CliProcessTest, ANewDestinationInAFolderThatCannotBeOpenedIsFlushedAllTheSame) {
  const std::string strace = kStrace;
  if (!StraceTraces()) GTEST_SKIP() << "strace cannot trace here";
  if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  }
  const std::string box = folder.Path("drop box");
  std::filesystem::create_directory(box);
  ASSERT_EQ(::chmod(folder.Root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(box.c_str(), 01733), 0);
  // The run opens its source for reading and writing: the other user's own file.
  ASSERT_EQ(::chown(source.c_str(), 65534, 65534), 0);
  const std::string target = box + "/converted.dat";
  const std::string trace = folder.Path("trace");
  TRunning running = Start(Arguments({}, source, target), NullDevice(), File(outPath), File(errPath),
                           {strace, "-f", "-o", trace, "-E", UntracedLeakCheck(), "-e",
                            "trace=openat,fsync,syncfs,close", "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                            "--clear-groups"});
  const TFinished finished = Finish(running);
  ASSERT_EQ(finished.ExitStatus, 0) << Err();

  const TTraceLog log(Text(testing::ReadBytes(trace)));
  const std::size_t opened = log.Find({"openat(", "\"" + target + "\"", "O_RDWR"});
  ASSERT_NE(opened, std::string::npos) << "the destination's opening is not in the trace";
  const std::string fd = log.Result(opened);
  const std::size_t folderOpened = log.Find({"openat(", "\"" + box + "\"", "O_DIRECTORY"}, opened + 1);
  ASSERT_NE(folderOpened, std::string::npos) << "the folder was never tried";
  EXPECT_NE(log.Result(folderOpened).find("EACCES"), std::string::npos) << "the folder could be opened after all";
  const std::size_t flushed = log.Find({"syncfs(" + fd + ")", "= 0"}, folderOpened + 1);
  EXPECT_NE(flushed, std::string::npos) << "the entry was passed over without a flush";
  EXPECT_LT(flushed, log.Find({"close(" + fd + ")"}, opened + 1)) << "the file system was flushed after the close";
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace tolmar
