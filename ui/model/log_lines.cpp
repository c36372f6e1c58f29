// The log's lines in blocks: append at the end, read any line by its index.
#include "ui/model/log_lines.h"

#include <algorithm>
#include <cassert>

namespace tolmar {

void TLogLines::Clear() {
  // swap, not clear(): a long run's blocks are given back to the system, not kept for the next.
  std::vector<std::string>().swap(blocks_);
  std::vector<std::size_t>().swap(blockFirstLine_);
  std::vector<std::uint16_t>().swap(starts_);
  ++generation_;
}

void TLogLines::Append(std::string_view utf8Line) {
  // A new block when the line does not fit the last; a line longer than a block gets one of its own.
  if (blocks_.empty() || blocks_.back().size() + utf8Line.size() > kBlockBytes) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, utf8Line.size()));
    blockFirstLine_.push_back(starts_.size());
  }
  std::string& block = blocks_.back();
  assert(block.size() <= kBlockBytes && "a line's start must fit two bytes");
  starts_.push_back(static_cast<std::uint16_t>(block.size()));
  block.append(utf8Line);
}

std::size_t TLogLines::BlockOf(std::size_t line) const {
  const auto after = std::upper_bound(blockFirstLine_.begin(), blockFirstLine_.end(), line);
  return static_cast<std::size_t>(after - blockFirstLine_.begin()) - 1;
}

std::string_view TLogLines::Line(std::size_t index) const {
  assert(index < Count() && "no such line");
  const std::size_t block = BlockOf(index);
  const std::string& text = blocks_[block];
  const bool lastOfBlock = index + 1 == Count() || (block + 1 < blocks_.size() && blockFirstLine_[block + 1] == index + 1);
  const std::size_t start = starts_[index];
  const std::size_t end = lastOfBlock ? text.size() : starts_[index + 1];
  return std::string_view(text).substr(start, end - start);
}

std::string TLogLines::Text(std::size_t first, std::size_t last, std::string_view separator) const {
  std::string text;
  if (first > last || last >= Count()) return text;
  for (std::size_t i = first; i <= last; ++i) {
    if (i > first) text += separator;
    text += Line(i);
  }
  return text;
}

}  // namespace tolmar
