// The layout of one input of the preview's fuzz target: a few settings bytes, then the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolmar::fuzz {

// Bytes 0-3 are the settings (missing bytes read as 0), everything after them is the file:
//   0     the edition of the run's preview: value modulo 8, 1 to 5 the editions' table, else none
//   1     cut-off date: 1 January of 2005 + value modulo 10
//   2-3   rule 1: from value / 4 (two decimals at most, as typed), to value modulo 40
inline constexpr std::size_t kPreviewSettingsSize = 4;

struct TPreviewInput {
  std::uint8_t Edition = 0;
  std::uint8_t CutoffYear = 6;
  std::uint8_t RuleFrom = 16;
  std::uint8_t RuleTo = 0;
  std::vector<std::uint8_t> File;
};

inline TPreviewInput DecodePreviewInput(const std::uint8_t* data, std::size_t size) {
  const auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
  TPreviewInput input{at(0), at(1), at(2), at(3), {}};
  if (size > kPreviewSettingsSize) input.File.assign(data + kPreviewSettingsSize, data + size);
  return input;
}

inline std::vector<std::uint8_t> EncodePreviewInput(const TPreviewInput& input) {
  std::vector<std::uint8_t> bytes = {input.Edition, input.CutoffYear, input.RuleFrom, input.RuleTo};
  bytes.insert(bytes.end(), input.File.begin(), input.File.end());
  return bytes;
}

}  // namespace tolmar::fuzz
