// The check window's Polish texts, built from the facts a check found: one place for all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inspection/destination_files.h"
#include "inspection/folder_scan.h"

namespace tolmar {

// "1 plik", "3 pliki", "12 plików": the noun's three Polish forms by count.
std::string CountedPl(std::uint64_t count, std::string_view one, std::string_view few, std::string_view many);

// How sure the match is, as the list's column says it; alsoFits names the other program of two alike.
std::string CertaintyText(inspection::TFitCertainty certainty, std::string_view alsoFitsMenuName);

// Why a run would stop, for the list: "rekord 17: data 31.04.2011 nie istnieje".
std::string StopText(const inspection::TEditionPreview::TStop& stop);

// A failure to read a file (the run's English text) in Polish words.
std::string ReadFailureText(std::string_view runText);
// Why a file of the list could not be read, with what to do where another program holds it open.
std::string UnreadFileText(const inspection::TCheckedFile& file);

// Why a path given to the scan could not be looked through, for the status line:
// "„/dane”: nie ma takiego folderu ani pliku".
std::string UnlistedFolderText(const inspection::TUnlistedFolder& failure);

// What a scan found, for the status line after it.
struct TScanCounts {
  std::uint64_t Files = 0;    // every file listed, fitting or not
  std::uint64_t Fitting = 0;  // of them, files that fit a program
  std::uint64_t Unread = 0;   // files that could not be read
  std::uint64_t Skipped = 0;  // names passed over unopened (pipes, devices, links outside)
  bool Cancelled = false;
};
// The status line after a scan: "Sprawdzono 6 plików; 5 pasuje do programów.", the verb agreeing
// with its count ("1 pasuje", "2 pasują", "5 pasuje"); a cancelled scan says what it had checked.
std::string ScanStatusText(const TScanCounts& counts);

// The progress line: "Sprawdzanie: 12 plików, teraz rejestr.dat (45%)".
std::string ProgressText(const inspection::TScanProgress& progress);

// What a comparison of a converted file with the run of its source found.
struct TResultComparison {
  bool Finished = false;    // the run read its source to the end (or to where it stops)
  std::string FailureText;  // otherwise: the run's failure (English), empty when it was cancelled
  bool Identical = false;
  std::optional<inspection::TDifference> First;  // the first differing byte, or where the file ends early
  std::uint64_t RecordsWritten = 0;       // records the run wrote, all compared
  std::uint64_t ExtraBytes = 0;           // the converted file goes on after them
  std::uint64_t RecordSize = 0;
  std::optional<std::string> FieldName;  // the layout's field of the first difference (English)
};
// The status line's sentence about a comparison of convertedFile.
std::string ComparisonText(const TResultComparison& comparison, std::string_view convertedFile);

// A record field's name (inspection::FieldNameAt, English) in Polish.
std::string FieldNamePl(std::string_view englishName);

}  // namespace tolmar
