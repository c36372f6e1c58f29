// tolmar-make-records: writes a generated record file of one edition, for scripts (benchmarks,
// fuzz seeds, trying tolmar-convert by hand).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "documents/editions.h"
#include "engine/packed_date.h"
#include "tests/support/record_generator.h"

namespace {

// Turns a command line into record file options and hands them, with the edition's profile, to the
// generator that writes the output. The three positional arguments are checked first, then the
// options from left to right, so a repeated option takes its last value. The generator is called
// only after every argument has been accepted. Exit status 2 means the arguments were refused, and
// 1 that writing failed.
constexpr const char* kUsage =
    "Usage: tolmar-make-records EDITION RECORDS OUTPUT [--seed N] [--cutoff YYYY-MM-DD]\n"
    "                           [--before PERCENT] [--notices] [--trailing BYTES] [--realistic]\n"
    "       tolmar-make-records --list\n"
    "Writes RECORDS generated records of EDITION's layout to OUTPUT; the same arguments give the\n"
    "same bytes. --before: the share dated before the cut-off (default 40); --notices: purchase\n"
    "records with VAT rates that have no slot; --trailing: bytes after the last whole record;\n"
    "--realistic: dates in order and document numbers as a firm writes them (for pictures).\n"
    "--list prints each edition's program name and record size, one edition a line.\n";

std::optional<std::uint64_t> Number(std::string_view text) {
  // Eighteen digits stay below 10^18, which fits 64 bits, so the sum below cannot overflow. Only
  // digits pass: "-1", "+5" and "" give no value.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "tolmar-make-records: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// For scripts: the editions and their record sizes, from the one table the programs use.
int ListEditions() {
  for (const tolmar::TEdition& edition : tolmar::Editions()) {
    const std::string line =
        std::string(edition.ProgramName) + " " + std::to_string(edition.Profile->RecordSize) + "\n";
    std::fputs(line.c_str(), stdout);
  }
  // Output to a file or pipe is buffered, so a write error such as a full disk may first show at
  // this flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the argument count, which would refuse a lone --list.
  if (argc == 2 && std::string_view(argv[1]) == "--list") return ListEditions();
  if (argc < 4) return Usage("EDITION, RECORDS and OUTPUT are needed");
  const tolmar::TEdition* edition = tolmar::FindEdition(argv[1]);
  if (edition == nullptr) return Usage(std::string("no edition ") + argv[1]);
  tolmar::testing::TRecordFileOptions options;
  const auto records = Number(argv[2]);
  if (!records) return Usage(std::string("not a record count: ") + argv[2]);
  options.Records = *records;
  const std::string output = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--notices") {
      options.WithNotices = true;
      continue;
    }
    if (option == "--realistic") {
      using TNumbers = tolmar::testing::TRecordFileOptions::TNumbers;
      const std::string_view name = argv[1];
      // Both purchase editions share one numbering by their prefix; the last branch takes any
      // edition not matched above it.
      options.Numbers = name.starts_with("purchase")   ? TNumbers::Purchase
                        : name == "transfer-convert"   ? TNumbers::Transfer
                        : name == "sales-convert"      ? TNumbers::Sales
                                                       : TNumbers::SalesExport;
      continue;
    }
    // Every option from here on takes the next argument as its value. An unknown option in last
    // place therefore gets this message too.
    if (i + 1 >= argc) return Usage(std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    // Handled ahead of the number check, which would refuse a date for its dashes.
    if (option == "--cutoff") {
      const auto cutoff = tolmar::ParseIsoDate(value);
      if (!cutoff) return Usage("not a date: " + std::string(value));
      options.Cutoff = *cutoff;
      continue;
    }
    const auto number = Number(value);
    if (!number) return Usage("not a number: " + std::string(value));
    // A percentage above 100 matches no branch and ends in the last one: "--before 101" is
    // reported as an unknown option or value.
    if (option == "--seed") {
      options.Seed = *number;
    } else if (option == "--before" && *number <= 100) {
      options.PercentBeforeCutoff = static_cast<unsigned>(*number);
    } else if (option == "--trailing") {
      options.TrailingBytes = *number;
    } else {
      return Usage("unknown option or value: " + std::string(option) + " " + std::string(value));
    }
  }
  try {
    tolmar::testing::WriteRecordFile(output, *edition->Profile, options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tolmar-make-records: %s\n", failure.what());
    return 1;
  }
  return 0;
}
