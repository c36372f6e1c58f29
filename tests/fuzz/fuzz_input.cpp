// Reading and writing the fuzz input layout.
#include "tests/fuzz/fuzz_input.h"

#include <algorithm>

namespace tolmar::fuzz {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kLongestText = 32;

}  // namespace

// Input of any length decodes: absent header bytes stay 0, and texts and source take what is left.
TFuzzInput DecodeFuzzInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeaderSize] = {};
  std::copy(data, data + std::min(size, kHeaderSize), header);
  TFuzzInput input;
  input.Edition = header[0];
  // The low byte comes first: DA 07 gives 0x07DA, which is 2010.
  input.CutoffYear = static_cast<std::uint16_t>(header[1] | (header[2] << 8));
  input.CutoffMonth = header[3];
  input.CutoffDay = header[4];
  input.Formats = header[5];
  // The remainder keeps the value within the eight faults, so 13 becomes 5.
  input.Fault = static_cast<TFaultKind>(header[6] % 8);
  input.FaultRecord = header[7];
  std::size_t at = std::min(size, kHeaderSize);
  for (std::string& text : input.RuleTexts) {
    if (at >= size) {
      // A new TFuzzInput already holds default rule texts, so a text the input lacks must be
      // emptied.
      text.clear();
      continue;
    }
    // A length byte of 40 declares 40 % 33 = 7 bytes, of which only those present are taken. Hence
    // at never passes size.
    const std::size_t declared = data[at++] % (kLongestText + 1);
    const std::size_t length = std::min(declared, size - at);
    text.assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  input.Source.assign(data + at, data + size);
  return input;
}

// Decoding gives the same input back if no text exceeds 32 bytes, since longer ones are cut here.
std::vector<std::uint8_t> EncodeFuzzInput(const TFuzzInput& input) {
  std::vector<std::uint8_t> bytes = {input.Edition,
                                     static_cast<std::uint8_t>(input.CutoffYear),
                                     static_cast<std::uint8_t>(input.CutoffYear >> 8),
                                     input.CutoffMonth,
                                     input.CutoffDay,
                                     input.Formats,
                                     static_cast<std::uint8_t>(input.Fault),
                                     input.FaultRecord};
  for (const std::string& text : input.RuleTexts) {
    const std::size_t length = std::min(text.size(), kLongestText);
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  }
  bytes.insert(bytes.end(), input.Source.begin(), input.Source.end());
  return bytes;
}

}  // namespace tolmar::fuzz
