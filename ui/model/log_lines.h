// The window's log: every line of a run in compact UTF-8 blocks, read by the views a range at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

// The lines of the log, in the order they were appended. The text sits in blocks of up to 64 KiB
// with a two-byte start per line, so a line costs little more than its own bytes, and nothing is
// laid out or drawn here: a view asks for the lines it shows.
class TLogLines {
 public:
  // Forgets every line and gives the blocks back.
  void Clear();
  // Appends one line (UTF-8, without a line break).
  void Append(std::string_view utf8Line);

  std::size_t Count() const { return starts_.size(); }
  bool Empty() const { return starts_.empty(); }
  // Line index, valid until the next Clear.
  std::string_view Line(std::size_t index) const;
  // The lines first to last (inclusive) joined by separator, as the clipboard gets them.
  std::string Text(std::size_t first, std::size_t last, std::string_view separator) const;
  // Changes with every Clear, so that a view can tell a new log from a longer one.
  std::uint64_t Generation() const { return generation_; }

  // A line's start within its block fits two bytes.
  static constexpr std::size_t kBlockBytes = 0xFFFF;

 private:
  std::size_t BlockOf(std::size_t line) const;

  std::vector<std::string> blocks_;
  std::vector<std::size_t> blockFirstLine_;  // the index of each block's first line
  std::vector<std::uint16_t> starts_;        // each line's first byte within its block
  std::uint64_t generation_ = 0;
};

}  // namespace tolmar
