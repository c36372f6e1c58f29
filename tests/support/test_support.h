// Shared test helpers: a scratch folder, whole-file reads and writes, and scripted front ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"

namespace tolmar::testing {

using Bytes = std::vector<std::uint8_t>;

// A signal from one thread to another: Wait returns once Raise was called, before or after, and
// takes the signal. std::binary_semaphore would do, but the MinGW-w64 build's library can lose its
// release (the waiter then sleeps for ever), so the tests that run under Wine use this.
class Signal {
 public:
  void Raise() {
    {
      const std::lock_guard lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return raised_; });
    raised_ = false;
  }
  // Waits until stop is requested (at once when it was already). Polled: a stop callback's end is
  // awaited through the same kind of semaphore, and a test must not hang on a lost wake-up.
  static void UntilStopped(std::stop_token stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// Records what the run shows; the cut-off date is fixed per test.
class RecordingHost : public IRunHost {
 public:
  TCalendarDate Cutoff{2011, 1, 1};
  std::vector<std::string> Lines;
  std::vector<TRecordDone> Done;  // the facts told with each line; their LogLine is left empty
  std::vector<std::string> Notices;
  std::vector<std::uint64_t> NoticeRecords;  // the record each step's notice was about, in order
  std::vector<std::string> Events;  // lines and notices in the order they came: "log:..." / "notice:..."

  TCalendarDate CutoffDate() override { return Cutoff; }
  void RecordDone(const TRecordDone& record) override {
    Lines.emplace_back(record.LogLine);
    Events.push_back("log:" + std::string(record.LogLine));
    Done.push_back(record);
    Done.back().LogLine = {};  // the run's buffer, reused for the next record
  }
  void ShowNotice(std::string_view text) override {
    Notices.emplace_back(text);
    Events.push_back("notice:" + std::string(text));
  }
  void ShowRecordNotice(std::uint64_t record, std::string_view text) override {
    NoticeRecords.push_back(record);
    ShowNotice(text);
  }
  // Each record written without VAT summary entries, with those entries; "uncarried:N" in Events.
  struct TUncarried {
    std::uint64_t Record = 0;
    std::vector<TUncarriedVatEntry> Entries;
  };
  std::vector<TUncarried> Uncarried;
  void VatEntriesNotCarried(std::uint64_t record, std::span<const TUncarriedVatEntry> entries) override {
    Uncarried.push_back({record, {entries.begin(), entries.end()}});
    Events.push_back("uncarried:" + std::to_string(record));
  }
};

// Answers the boxes from a script (Yes/No for questions) and keeps every box it was shown.
class ScriptedBoxes : public IMessageBoxes {
 public:
  std::deque<TBoxAnswer> Answers;
  std::vector<TMessageBox> Shown;
  TBoxAnswer Show(const TMessageBox& box) override {
    Shown.push_back(box);
    if (box.Buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
    if (Answers.empty()) return box.DefaultButton;  // as if the user pressed Enter
    const TBoxAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

// A little-endian helper at a raw offset, for bytes that are no field of a layout. A record's fields
// are written with TRecordBuilder (record_builder.h), which takes their places from the profile.
void PutDouble(Bytes& record, std::size_t offset, double value);

Bytes Concat(const std::vector<Bytes>& records);

}  // namespace tolmar::testing
