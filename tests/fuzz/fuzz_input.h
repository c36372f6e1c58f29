// The layout of one fuzz input: which edition, the cut-off date, the date pattern and separators,
// a file fault, the four rate identifier field texts, then the source file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar::fuzz {

// Bytes 0-7 are a fixed header (missing bytes read as 0), then four texts, each one length byte
// (taken modulo 33) followed by that many bytes, then everything left is the source file.
//   0     edition, modulo the number of editions
//   1-2   cut-off year, little-endian: 1 + value modulo 9999
//   3     cut-off month: 1 + value modulo 12;  4  day: 1 + value modulo the month's length
//   5     bits 0-1: date pattern; bits 2-3: number separators
//   6     fault: value modulo 8 (below); 7: the fault's record number, 1 + value modulo 4
enum class TFaultKind : std::uint8_t {
  None0, None1, None2, None3,
  ShortWrite,   // the write of that record stores half of it
  SourceCut,    // another program cuts the source inside that record just before it is read
  WriteFails,   // the write of that record fails with an I/O error
  CloseFails,   // closing the destination fails
};

struct TFuzzInput {
  std::uint8_t Edition = 0;
  std::uint16_t CutoffYear = 2010;  // stored as year - 1
  std::uint8_t CutoffMonth = 0;     // stored as month - 1
  std::uint8_t CutoffDay = 0;       // stored as day - 1
  std::uint8_t Formats = 0;
  TFaultKind Fault = TFaultKind::None0;
  std::uint8_t FaultRecord = 0;     // stored as record - 1
  std::string RuleTexts[4] = {"4", "0", "6", "0"};  // ed_1 -> ed_2, ed_3 -> ed_4
  std::vector<std::uint8_t> Source;
};

TFuzzInput DecodeFuzzInput(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodeFuzzInput(const TFuzzInput& input);

}  // namespace tolmar::fuzz
