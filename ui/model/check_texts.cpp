// The check window's texts in Polish.
#include "ui/model/check_texts.h"

#include <utility>

#include "engine/run_error.h"

namespace tolmar {

namespace {

// Builds the check window's Polish sentences from facts it is handed; nothing here opens a file or
// keeps state between calls. Counts go through CountedPl, which picks the noun's form, and Number,
// which prints the plain digits. Failures arrive as the run's English text and are turned into
// Polish by ReadFailureText, which both UnreadFileText and ComparisonText build on. A text without
// a translation is passed through in English, so the reader still sees the cause.
std::string Number(std::uint64_t value) { return std::to_string(value); }

// A text shorter than start yields a shorter substr and so compares unequal; position 0 is valid
// even for an empty text, so nothing is thrown.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

// The last two digits decide before the last one does: 22 ends in 2 and takes few, while 12 and
// 112 take many although they end in 2 as well. Only exactly 1 takes one; 21 and 101 take many, as
// 0 does.
std::string CountedPl(std::uint64_t count, std::string_view one, std::string_view few, std::string_view many) {
  const std::uint64_t lastTwo = count % 100;
  const std::uint64_t last = count % 10;
  std::string_view noun = many;
  if (count == 1) {
    noun = one;
  } else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
    noun = few;
  }
  return Number(count) + " " + std::string(noun);
}

std::string ScanStatusText(const TScanCounts& counts) {
  // A number as the subject takes the verb's plural only in the "few" forms (2-4, 22-24, ...);
  // 1 and the "many" numbers (0, 5-21, 25, ...) take its singular.
  std::string status = counts.Cancelled ? "Przerwano. Do tej pory sprawdzono " : "Sprawdzono ";
  status += CountedPl(counts.Files, "plik", "pliki", "plików") + "; " +
            CountedPl(counts.Fitting, "pasuje", "pasują", "pasuje") + " do programów";
  // Zero counts are left out, so a scan without trouble gives the short sentence. With 3 files, 2
  // fitting and 1 unread it reads "Sprawdzono 3 pliki; 2 pasują do programów, nie udało się
  // odczytać 1."
  if (counts.Unread > 0) status += ", nie udało się odczytać " + Number(counts.Unread);
  if (counts.Skipped > 0) status += "; pominięte (potoki, urządzenia, dowiązania poza folder): " + Number(counts.Skipped);
  return status + ".";
}

// The second program's name is used for Alike alone; for the other values the caller's
// alsoFitsMenuName is ignored.
std::string CertaintyText(inspection::TFitCertainty certainty, std::string_view alsoFitsMenuName) {
  switch (certainty) {
    case inspection::TFitCertainty::Sure: return "pewne";
    case inspection::TFitCertainty::Alike: return "dwa układy pasują jednakowo (także: " + std::string(alsoFitsMenuName) + ")";
    case inspection::TFitCertainty::Untold: return "niepewne: brak rozpoznawalnych danych";
    case inspection::TFitCertainty::None: return "nie pasuje";
  }
  // Reached only by a value outside the four cases. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point here when one is added.
  return {};
}

std::string StopText(const inspection::TEditionPreview::TStop& stop) {
  return inspection::StopReasonText(stop, inspection::TReportLanguage::Polish);
}

// Matches the whole English text against the engine's own constants, so a changed constant is
// followed here without an edit. The results carry no full stop, because ComparisonText adds its
// own and UnreadFileText may continue the phrase.
std::string ReadFailureText(std::string_view runText) {
  static constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
      {kFileNotFoundText, "plik nie istnieje"},
      {kInvalidFilenameText, "system nie przyjmuje tej nazwy pliku"},
      {kTooManyOpenFilesText, "za dużo otwartych plików"},
      {kFileAccessDeniedText, "brak dostępu do pliku"},
      {kReadBeyondEndText, "plik skończył się w trakcie czytania"},
      {kSourceChangedText, "inny program zmienił plik w trakcie czytania"},
      {kSourceLockedText, "plik jest zablokowany przez inny program (lub zapisywany przez konwersję)"},
      {inspection::kChangedWhileScannedText,
       "plik zmienił się w trakcie sprawdzania: jego nazwa prowadzi teraz do innego pliku, którego nie odczytano"},
  };
  for (const auto& [english, polish] : kTexts)
    if (runText == english) return std::string(polish);
  // The prefix is 10 characters long, hence substr(10): "I/O error 5" becomes "błąd odczytu (5)".
  // Change the prefix and the number together.
  if (StartsWith(runText, "I/O error ")) return "błąd odczytu (" + std::string(runText.substr(10)) + ")";
  // Last resort: the English text is quoted in brackets rather than dropped.
  return "nie można odczytać pliku (" + std::string(runText) + ")";
}

// Puts the path in Polish quotation marks before the reason, so that several failures can be told
// apart.
std::string UnlistedFolderText(const inspection::TUnlistedFolder& failure) {
  using TReason = inspection::TUnlistedFolder::TReason;
  const std::string folder = "„" + failure.Folder() + "”: ";
  const auto why = [&failure]() -> std::string {
    switch (failure.Reason()) {
      case TReason::Missing: return "nie ma takiego folderu ani pliku";
      case TReason::AccessDenied: return "brak dostępu";
      case TReason::Pipe: return "to potok (FIFO), nie folder ani zwykły plik";
      case TReason::Socket: return "to gniazdo, nie folder ani zwykły plik";
      case TReason::BlockDevice: return "to urządzenie blokowe, nie folder ani zwykły plik";
      case TReason::CharacterDevice: return "to urządzenie znakowe, nie folder ani zwykły plik";
      case TReason::OtherKind: return "to nie jest folder ani zwykły plik";
      // Leaves the switch for the general sentence below, the only one that shows the system's
      // error number; the other reasons say enough by themselves.
      case TReason::Unreadable: break;
    }
    return "nie można odczytać zawartości folderu (błąd systemu " + Number(failure.SystemError().value()) + ")";
  };
  return folder + why();
}

std::string UnreadFileText(const inspection::TCheckedFile& file) {
  std::string text = ReadFailureText(file.ReadFailure);
  // The advice is added to the translated failure, not put in its place, so the sentence first
  // says what went wrong and then what to do.
  if (file.ReadCause == TIoErrorCause::HeldByAnotherProgram) {
    text += ": inny program trzyma plik otwarty; zamknij go tam (także w Tolmarze) i sprawdź ponownie";
  }
  return text;
}

std::string ProgressText(const inspection::TScanProgress& progress) {
  std::string text = "Sprawdzanie: " + CountedPl(progress.FilesDone, "plik", "pliki", "plików");
  // Without a current name there is no file to show a percentage for, so the count stands alone.
  if (progress.CurrentName.empty()) return text;
  text += ", teraz " + progress.CurrentName;
  // The size test keeps an empty file from dividing by zero. The percentage is rounded down: 450
  // of 1000 bytes gives 45%, and 999 of 1000 still 99%.
  if (progress.CurrentSize > 0) text += " (" + Number(progress.CurrentBytesRead * 100 / progress.CurrentSize) + "%)";
  return text;
}

// Complete names are looked up first; otherwise the known parts are replaced one after another.
// "VAT summary slot 3 (net amount)" becomes "podsumowanie VAT, pozycja 3 (netto)". An unknown name
// comes back unchanged.
std::string FieldNamePl(std::string_view english) {
  static constexpr std::pair<std::string_view, std::string_view> kWhole[] = {
      {"document date", "data dokumentu"},
      {"document number", "numer dokumentu"},
      {"document identifier", "identyfikator dokumentu"},
      {"byte after the rate identifier table", "bajt za tablicą identyfikatorów stawek"},
  };
  for (const auto& [name, polish] : kWhole)
    if (english == name) return std::string(polish);
  // Names with a number in them: the number is kept, the words around it translated.
  static constexpr std::pair<std::string_view, std::string_view> kParts[] = {
      {"VAT summary slot ", "podsumowanie VAT, pozycja "},
      {"rate identifier table (slot ", "tablica identyfikatorów stawek (pozycja "},
      {"rate identifier of item ", "identyfikator stawki towaru nr "},
      {" (net amount)", " (netto)"},
      {" (VAT amount)", " (kwota VAT)"},
      {" (third value)", " (trzecia wartość)"},
  };
  std::string text(english);
  for (const auto& [part, polish] : kParts) {
    const std::size_t at = text.find(part);
    // Only the matched words are replaced, and once per part, so the number after them and a
    // closing bracket stay where they were.
    if (at != std::string::npos) text.replace(at, part.size(), polish);
  }
  return text;
}

// The order of the tests matters: Identical and First mean something only for a finished run, and
// First may be read only once the case without it has returned.
std::string ComparisonText(const TResultComparison& comparison, std::string_view convertedFile) {
  const std::string file = "„" + std::string(convertedFile) + "”";
  if (!comparison.Finished) {
    // An unfinished comparison with an empty FailureText is the sign of a cancelled one, so
    // Compare must give every real failure a text.
    if (comparison.FailureText.empty()) return "Porównanie z plikiem " + file + " przerwano.";
    return "Nie udało się porównać z plikiem " + file + ": " + ReadFailureText(comparison.FailureText) + ".";
  }
  if (comparison.Identical) {
    return "Plik " + file + " jest identyczny z plikiem, który zapisałaby konwersja z obecnymi ustawieniami (" +
           CountedPl(comparison.RecordsWritten, "rekord", "rekordy", "rekordów") + ").";
  }
  // Not identical, yet no differing byte: all the run wrote agrees, and the converted file goes on
  // after it. The noun forms here are those Polish needs after "po".
  if (!comparison.First) {
    return "Plik " + file + " różni się: po " +
           CountedPl(comparison.RecordsWritten, "rekordzie", "rekordach", "rekordach") +
           ", które zapisałaby konwersja, ma jeszcze " + CountedPl(comparison.ExtraBytes, "bajt", "bajty", "bajtów") +
           ".";
  }
  const inspection::TDifference& difference = *comparison.First;
  // Records are counted from 1: with records of 200 bytes, offset 450 lies in record 450 / 200 + 1
  // = 3. A record size of 0 gives 0 instead of a division by zero.
  const std::uint64_t record = comparison.RecordSize == 0 ? 0 : difference.Offset / comparison.RecordSize + 1;
  if (difference.Kind == inspection::TDifference::TKind::DestinationEnds) {
    return "Plik " + file + " różni się: kończy się w rekordzie " + Number(record) + ", a konwersja zapisałaby " +
           CountedPl(comparison.RecordsWritten, "rekord", "rekordy", "rekordów") + ".";
  }
  std::string text = "Plik " + file +
                     " różni się od wyniku konwersji z obecnymi ustawieniami: pierwsza różnica w rekordzie " +
                     Number(record);
  if (comparison.FieldName) text += ", pole „" + FieldNamePl(*comparison.FieldName) + "”";
  return text + " (bajt " + Number(difference.Offset) + " pliku).";
}

}  // namespace tolmar
