// Shared test helpers.
#include "tests/support/test_support.h"

#include <bit>
#include <fstream>
#include <random>
#include <stdexcept>

#include "engine/bytes.h"

namespace tolmar::testing {

ScratchFolder::ScratchFolder() {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("tolmar-test-" + std::to_string(seed()));
    // create_directory returns false when the folder already exists, so another run's folder is
    // not taken over and the loop draws a new name; other failures throw at once.
    if (std::filesystem::create_directory(candidate)) {
      root_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no scratch folder could be made");
}

ScratchFolder::~ScratchFolder() {
  // With an error_code remove_all reports failure without throwing, which in a destructor would
  // end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, as the write leaves the stream failed.
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws std::out_of_range before writing if the eight bytes don't fit: a 10-byte record takes
// offset 2, not 3.
void PutDouble(Bytes& record, std::size_t offset, double value) {
  (void)record.at(offset + 7);  // bounds
  StoreLE64(record.data() + offset, std::bit_cast<std::uint64_t>(value));
}

Bytes Concat(const std::vector<Bytes>& records) {
  Bytes all;
  for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

}  // namespace tolmar::testing
