// The preview's report in Polish: the catalogue's completeness, its plural forms, the reports of
// known files, the short stop reasons and which catalogue the command line speaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "engine/bytes.h"
#include "engine/platform/platform.h"
#include "inspection/catalogue_table.h"
#include "inspection/preview.h"
#include "tests/support/record_builder.h"
#include "tests/support/record_generator.h"
#include "tests/support/test_support.h"

namespace tolmar::inspection {
namespace {

using testing::Bytes;

const TEdition& EditionOf(std::string_view name) { return *FindEdition(name); }

const TTableCatalogue& Polish() { return static_cast<const TTableCatalogue&>(ReportTexts(TReportLanguage::Polish)); }

// Every text a catalogue is asked for, passed on to the catalogue itself.
class TRecordingTexts final : public ITextCatalogue {
 public:
  explicit TRecordingTexts(const ITextCatalogue& inner) : inner_(inner) {}
  std::string Text(std::string_view msgid) const override {
    asked.insert(std::string(msgid));
    return inner_.Text(msgid);
  }
  std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const override {
    asked.insert(std::string(one));
    plurals[std::string(one)] = std::string(many);
    return inner_.Plural(one, many, count);
  }
  mutable std::set<std::string> asked;
  mutable std::map<std::string, std::string> plurals;  // msgid: msgid_plural

 private:
  const ITextCatalogue& inner_;
};

Bytes Generated(std::string_view edition, std::uint64_t records, std::uint64_t trailing = 0) {
  return testing::GenerateRecordFile(*EditionOf(edition).Profile, {.Records = records, .TrailingBytes = trailing});
}

std::vector<TLayoutFit> FitsOf(const Bytes& file) {
  const Bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), LayoutHeadSize())));
  return RankLayoutFits(head, file.size());
}

Bytes Noise(std::size_t size) {
  Bytes noise(size);
  std::uint32_t x = 7;
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  return noise;
}

TEditionPreview::TStop Stop(std::uint64_t record, std::string_view text, std::array<std::uint8_t, 4> dateBytes = {}) {
  TEditionPreview::TStop stop;
  stop.Record = record;
  stop.Text = std::string(text);
  stop.DateBytes = dateBytes;
  return stop;
}

// Every kind of line the reports write, each at least once, in the words of texts: the layouts'
// fit of files of each shape, runs of each edition that stop for each reason or end with and
// without their notice, every placement of a VAT rate, a word on each kind of misfit, and the
// stop reasons of the list.
std::vector<std::string> EveryReportPath(const ITextCatalogue& texts) {
  std::vector<std::string> lines;
  const auto add = [&lines](const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
  };

  // Which layout: a file that fits one edition, files that fit two alike, none, none at all, an
  // empty file, and a file of one record.
  for (const Bytes& file : {Generated("sales-convert", 40, 17), Bytes(LayoutHeadSize(), 0), Noise(LayoutHeadSize()),
                            Bytes(100, 0), Bytes{}, Generated("purchase-convert", 1)}) {
    const std::uint64_t size = file.size() == LayoutHeadSize() && file[0] == 0 ? 9378780 : file.size();
    add(LayoutFitReport("S.dat", size, file.empty() ? std::vector<TLayoutFit>{} : RankLayoutFits(file, size), texts));
  }

  // What a run would do: one edition of each kind, with every figure the report has words for.
  TEditionPreview full;
  full.FileSize = 13001;
  full.Records = 3;
  full.TrailingBytes = 5;
  full.Earliest = TCalendarDate{2010, 12, 30};
  full.Latest = TCalendarDate{2011, 1, 5};
  full.Undated = 1;
  full.ItemIdCounts[4] = 2;
  full.ItemIdBecomes[4] = 8;
  full.ItemIdCounts[9] = 1;
  full.ItemIdBecomes[9] = 9;
  using TKind = TVatSumEntryPlacement::TKind;
  full.Rates[22] = {TKind::Placed, 0, 3};
  full.Rates[0] = {TKind::Dropped, 0, 1};
  full.Rates[17] = {TKind::Reported, 0, 2};
  full.Rates[40] = {TKind::Skipped, 0, 1};
  full.EntriesOfOtherRates = 1;
  full.EntriesWithoutRate = 2;
  full.ErrorNotices = 3;
  full.ErrorNoticeDocuments = {{"FZ/1", 2}, {"FZ/2", 1}};
  // Entries left out without a notice, for each reason, and more documents than are listed.
  using enum TUncarriedReason;
  full.UncarriedDocuments = {{4, {2011, 1, 5}, "FZ/3",
                              {{0, 100, 0, RateZero, 0, 0}, {1, 0.3, 0.07, NetUnderHalf, 0, 0},
                               {2, 1000, 220, Replaced, 22, 4}}}};
  full.RecordsWithUncarriedEntries = 3;
  full.UncarriedEntries = 5;
  full.CompletionNotice = true;
  const TEditionPreview empty{};
  for (const std::string_view edition :
       {"purchase-convert", "purchase-convert-export", "transfer-convert", "sales-convert", "sales-convert-export"}) {
    TPreviewedRun options;
    options.Edition = &EditionOf(edition);
    options.Source = "S.dat";
    const Bytes own = Generated(edition, 20);
    add(EditionPreviewReport(options, full, FitsOf(own), texts));
    add(EditionPreviewReport(options, empty, FitsOf(own), texts));
    // Rules the converters refuse: a target outside one byte, one too large to round.
    TPreviewedRun refused = options;
    refused.Inputs.Rule1 = {4, 300};
    refused.Inputs.Rule2 = {6, 1e19L};
    add(EditionPreviewReport(refused, full, FitsOf(own), texts));
    for (const TEditionPreview::TStop& stop : {Stop(2, kInvalidDateText, {31, 4, 0xDB, 0x07}),
                                               Stop(2, kInvalidFloatText), Stop(2, "Read error")}) {
      TEditionPreview stopped = full;
      stopped.Stop = stop;
      add(EditionPreviewReport(options, stopped, FitsOf(own), texts));
    }
  }

  // A word on the layout: the file of another edition, one that looks most like another, noise,
  // and a file that fits, but another edition better.
  Bytes oneBrokenRecord = Generated("purchase-convert-export", 12);
  testing::RecordIn(*EditionOf("purchase-convert-export").Profile, oneBrokenRecord, 5).Date({2011, 0, 0});
  const struct {
    Bytes file;
    std::string_view edition;
  } misfits[] = {{Generated("purchase-convert", 20), "sales-convert"},
                 {oneBrokenRecord, "purchase-convert"},
                 {Noise(30000), "transfer-convert"},
                 {Generated("transfer-convert", 1, 320), "sales-convert"}};
  for (const auto& misfit : misfits) {
    TPreviewedRun options;
    options.Edition = &EditionOf(misfit.edition);
    options.Source = "S.dat";
    add(EditionPreviewReport(options, empty, FitsOf(misfit.file), texts));
  }

  // The list's short reasons: a date the calendar lacks, bytes that are no date, a rounding, another failure.
  for (const TEditionPreview::TStop& stop :
       {Stop(17, kInvalidDateText, {31, 4, 0xDB, 0x07}), Stop(17, kInvalidDateText, {1, 0, 0xDB, 0x07}),
        Stop(17, kInvalidFloatText), Stop(17, "Read error")}) {
    lines.push_back(StopReasonText(stop, texts));
  }
  return lines;
}

// The {names} a text holds.
std::set<std::string> PlaceholdersOf(std::string_view text) {
  std::set<std::string> names;
  static const std::regex placeholder(R"(\{([a-z0-9]+)\})");
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), placeholder); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

// --- the catalogue ---------------------------------------------------------------------------

TEST(PolishCatalogueTest, TranslatesEveryTextTheReportsWriteAndNoOther) {
  const TRecordingTexts recording(Polish());
  EveryReportPath(recording);
  const TCatalogueTable& table = PolishCatalogueTable();
  for (const std::string& msgid : recording.asked) {
    SCOPED_TRACE(msgid);
    const TCatalogueEntry* entry = Polish().Find(msgid);
    ASSERT_NE(entry, nullptr) << "no Polish text for it in inspection/po/pl.po";
    const bool plural = recording.plurals.contains(msgid);
    EXPECT_EQ(entry->IdPlural, plural ? recording.plurals.at(msgid) : std::string());
    for (std::size_t form = 0; form < (plural ? table.PluralForms : 1); ++form) {
      EXPECT_FALSE(entry->Forms[form].empty()) << "form " << form;
    }
  }
  for (const TCatalogueEntry& entry : table.Entries) {
    // The date pattern is asked only where no --date-format gives one: the reports above give none.
    EXPECT_TRUE(recording.asked.contains(std::string(entry.Id))) << "never written: " << entry.Id;
  }
}

TEST(PolishCatalogueTest, LeavesNoLineOfTheReportsInEnglish) {
  const std::vector<std::string> english = EveryReportPath(ReportTexts(TReportLanguage::English));
  const std::vector<std::string> polish = EveryReportPath(ReportTexts(TReportLanguage::Polish));
  ASSERT_EQ(polish.size(), english.size());
  for (std::size_t i = 0; i < english.size(); ++i) {
    EXPECT_NE(polish[i], english[i]) << "line " << i;
  }
}

// Every translation keeps the values its English text has, and adds none.
TEST(PolishCatalogueTest, EachTranslationHoldsTheValuesOfItsText) {
  const TCatalogueTable& table = PolishCatalogueTable();
  EXPECT_EQ(table.Language, "pl");
  EXPECT_EQ(table.PluralForms, 3u);
  for (const TCatalogueEntry& entry : table.Entries) {
    SCOPED_TRACE(entry.Id);
    if (entry.IdPlural.empty()) {
      EXPECT_EQ(PlaceholdersOf(entry.Forms[0]), PlaceholdersOf(entry.Id));
      continue;
    }
    // The singular may say its count in words ("the one record"): the other values stay.
    std::set<std::string> needed = PlaceholdersOf(entry.IdPlural), allowed = needed;
    needed.erase("count");
    for (std::size_t form = 0; form < table.PluralForms; ++form) {
      const std::set<std::string> held = PlaceholdersOf(entry.Forms[form]);
      EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), held.begin(), held.end())) << "form " << form;
      EXPECT_TRUE(std::includes(held.begin(), held.end(), needed.begin(), needed.end())) << "form " << form;
    }
  }
}

// Polish words a count three ways: 1 rekord; 2, 3, 4 rekordy, and 22 to 24, 32 to 34 and so on,
// but not 12 to 14; 5 and more rekordów, and 0.
TEST(PolishCatalogueTest, PluralFormsOfCounts) {
  const struct {
    std::uint64_t count;
    const char* records;
    const char* bytes;
  } rows[] = {
      {0, "0 rekordów", "0 bajtów"},       {1, "1 rekord", "1 bajt"},           {2, "2 rekordy", "2 bajty"},
      {4, "4 rekordy", "4 bajty"},         {5, "5 rekordów", "5 bajtów"},       {11, "11 rekordów", "11 bajtów"},
      {12, "12 rekordów", "12 bajtów"},    {14, "14 rekordów", "14 bajtów"},    {21, "21 rekordów", "21 bajtów"},
      {22, "22 rekordy", "22 bajty"},      {25, "25 rekordów", "25 bajtów"},    {101, "101 rekordów", "101 bajtów"},
      {104, "104 rekordy", "104 bajty"},   {112, "112 rekordów", "112 bajtów"}, {4332, "4332 rekordy", "4332 bajty"},
      {1000002, "1000002 rekordy", "1000002 bajty"},
  };
  const std::uint64_t recordSize = EditionOf("purchase-convert").Profile->RecordSize;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    // A file of that many bytes, and one of that many purchase records; zeros, as only the sizes count.
    const Bytes head(std::min<std::uint64_t>(row.count, LayoutHeadSize()), 0);
    const std::vector<std::string> bytes =
        LayoutFitReport("S.dat", row.count, RankLayoutFits(head, row.count), TReportLanguage::Polish);
    EXPECT_EQ(bytes.front(), "źródło: S.dat, " + std::string(row.bytes));
    if (row.count == 0) continue;
    const std::uint64_t size = row.count * recordSize;
    const Bytes records(std::min<std::uint64_t>(size, LayoutHeadSize()), 0);
    const std::vector<std::string> lines =
        LayoutFitReport("S.dat", size, RankLayoutFits(records, size), TReportLanguage::Polish);
    const auto purchase = std::find_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("  purchase-convert: "); });
    ASSERT_NE(purchase, lines.end());
    EXPECT_NE(purchase->find(", " + std::string(row.records) + " po 3941 bajtów,"), std::string::npos) << *purchase;
  }
}

// --- the reports of known files ------------------------------------------------------------------

class PolishReportTest : public ::testing::Test {
 protected:
  std::vector<std::string> Report(const TPreviewedRun& options, const Bytes& file) {
    testing::WriteBytes(source, file);
    const TEditionPreview preview = PreviewEdition(options, SystemFileServices());
    return EditionPreviewReport(options, preview, FitsOf(file), TReportLanguage::Polish);
  }
  TPreviewedRun Options(std::string_view edition) {
    TPreviewedRun options;
    options.Edition = &EditionOf(edition);
    options.Source = source;
    options.Inputs.Cutoff = {2011, 1, 1};
    return options;
  }

  testing::ScratchFolder folder;
  std::string source = folder.Path("source.dat");
};

TEST_F(PolishReportTest, APurchaseRegisterWithItsVatSummaries) {
  const TRecordProfile& profile = *EditionOf("purchase-convert").Profile;
  Bytes file(4 * profile.RecordSize, 0);
  // Net 100 with VAT 23 is 23%, with 8 is 8%, with 17 is 17% (no slot); net 0.001 has no rate.
  testing::RecordIn(profile, file, 0).Date({2010, 12, 20}).Number("FZ/9").VatEntry(0, 100.0, 22.0);
  testing::RecordIn(profile, file, 1).Date({2011, 1, 3}).Number("FZ/10").VatEntry(0, 100.0, 23.0)
      .VatEntry(1, 100.0, 8.0);
  testing::RecordIn(profile, file, 2).Date({2011, 1, 4}).Number("FZ/11").VatEntry(0, 100.0, 17.0)
      .VatEntry(1, 200.0, 34.0);
  testing::RecordIn(profile, file, 3).Date({2011, 1, 5}).Number("FZ/12").VatEntry(0, 0.001, 1.0).VatEntry(1, 50.0, 0.0);
  const std::vector<std::string> expected = {
      "źródło: " + source + ", 15764 bajty",
      "program: purchase-convert, rekordy po 3941 bajtów",
      "rekordów: 4, pominiętych bajtów za ostatnim rekordem: 0",
      "daty od 20.12.2010 do 05.01.2011, bez daty: 0 (w dzienniku jako 1979-01-02)",
      "data graniczna 01.01.2011: kopiowanych bez zmian: 1, konwertowanych: 3",
      "pierwszy rekord, którego data zatrzyma konwersję: brak",
      "identyfikatory stawek pozycji: purchase-convert nie ma reguł i zostawia je bez zmian",
      "podsumowania VAT w rekordach do konwersji, wpisy z miejsc 0–5 według obliczonej stawki:",
      "  0%: wpisów: 1, pominięte bez komunikatu",
      "  8%: wpisów: 1, do miejsca 3 (identyfikator stawki 14)",
      "  17%: wpisów: 2, pominięte z komunikatem „Error”",
      "  23%: wpisów: 1, do miejsca 1 (identyfikator stawki 13)",
      // Six slots of three records, five of them with a rate.
      "  bez stawki (kwota netto zaokrągla się do 0): wpisów: 13, nieprzenoszone",
      "  miejsce 3 każdego podsumowania trafia też bez zmian do miejsca 4",
      "komunikatów „Error”: 2",
      "  dokument FZ/11 (2 komunikaty)",
      // FZ/12 is written without both of its entries, and no notice says so.
      "wpisy z kwotami nieprzeniesione, bez komunikatu: 2, dokumentów: 1",
      "  rekord 4, 05.01.2011, dokument FZ/12: miejsce 0 (netto 0,001, VAT 1,00: kwota netto zaokrągla się do 0, "
      "więc bez stawki); miejsce 1 (netto 50,00, VAT 0,00: stawka 0%, która nie ma miejsca)",
      "konwersja zakończy się normalnie",
  };
  EXPECT_EQ(Report(Options("purchase-convert"), file), expected);
}

TEST_F(PolishReportTest, SalesDocumentsWithTheirItems) {
  const TRecordProfile& profile = *EditionOf("sales-convert").Profile;
  Bytes file(3 * profile.RecordSize + 100, 0);
  const struct {
    TCalendarDate date;
    std::uint8_t items[3];  // the rest of the items hold 0
  } records[] = {{{2010, 12, 30}, {4, 6, 7}}, {{2011, 1, 5}, {4, 6, 13}}, {{2011, 2, 1}, {4, 4, 7}}};
  for (std::size_t r = 0; r < 3; ++r) {
    testing::TRecordBuilder record = testing::RecordIn(profile, file, r);
    record.Date(records[r].date).Number("FV/" + std::to_string(r + 1));
    for (std::size_t i = 0; i < 3; ++i) record.ItemRateId(i, records[r].items[i]);
  }
  const std::vector<std::string> expected = {
      "źródło: " + source + ", 14026 bajtów",
      "program: sales-convert, rekordy po 4642 bajty",
      "rekordów: 3, pominiętych bajtów za ostatnim rekordem: 100",
      "daty od 30.12.2010 do 01.02.2011, bez daty: 0 (w dzienniku jako 1979-01-02)",
      "data graniczna 01.01.2011: kopiowanych bez zmian: 1, konwertowanych: 2",
      "pierwszy rekord, którego data zatrzyma konwersję: brak",
      "identyfikatory stawek pozycji w rekordach do konwersji (reguła 1 4:0, potem reguła 2 6:0):",
      "  0: pozycji: 74, zostaje 0",  // 40 items in each record to convert, 6 of them with an identifier
      "  4: pozycji: 3, zmienia się na 0",
      "  6: pozycji: 1, zmienia się na 0",
      "  7: pozycji: 1, zostaje 7",
      "  13: pozycji: 1, zostaje 13",
      "konwersja zakończy się normalnie",
  };
  EXPECT_EQ(Report(Options("sales-convert"), file), expected);
}

TEST_F(PolishReportTest, ARunThatARecordStops) {
  const TRecordProfile& profile = *EditionOf("sales-convert-export").Profile;
  Bytes file(4 * profile.RecordSize, 0);
  testing::RecordIn(profile, file, 0).Date({2010, 12, 1}).Number("E/1");
  testing::RecordIn(profile, file, 1).Date({2011, 1, 10}).Number("E/2").ItemRateId(0, 4);
  testing::RecordIn(profile, file, 2).Date({2011, 4, 31}).Number("E/3").ItemRateId(0, 6);
  testing::RecordIn(profile, file, 3).Date({2011, 5, 2}).Number("E/4");
  const std::vector<std::string> expected = {
      "źródło: " + source + ", 23848 bajtów",
      "program: sales-convert-export, rekordy po 5962 bajty",
      "rekordów: 4, pominiętych bajtów za ostatnim rekordem: 0",
      // Records of zeros but for a date and a number read as well at the other sales layout's places.
      "plik nie wygląda na rekordy programu sales-convert-export; najlepiej pasuje do sales-convert (--preview bez "
      "--edition porównuje wszystkie programy)",
      "daty od 01.12.2010 do 10.01.2011, bez daty: 0 (w dzienniku jako 1979-01-02)",
      "data graniczna 01.01.2011: kopiowanych bez zmian: 1, konwertowanych: 1",
      "konwersja zatrzyma się na rekordzie 3 (bajt 11924 pliku), bajty daty 1F 04 DB 07: Invalid argument to date "
      "encode.",
      "policzone wyżej: rekordy przed nim, 2; rekordów, do których konwersja nie dojdzie: 1",
      "identyfikatory stawek pozycji w rekordach do konwersji (reguła 1 4:0, potem reguła 2 6:0):",
      "  0: pozycji: 39, zostaje 0",
      "  4: pozycji: 1, zmienia się na 0",
  };
  EXPECT_EQ(Report(Options("sales-convert-export"), file), expected);
}

// The report's own dates are dd.MM.yyyy in Polish unless --date-format gives a pattern; English
// writes them in the log's pattern, and both quote the log's text for a record without a date.
TEST(PolishReportDatesTest, FollowTheCatalogueUnlessAPatternIsGiven) {
  const struct {
    const char* name;
    const char* pattern;  // the log's
    bool given;
    const char* english;
    const char* polish;
  } rows[] = {
      {"the user's short date", "yyyy-MM-dd", false, "cut-off 2011-01-01: copied unchanged 0, converted 0",
       "data graniczna 01.01.2011: kopiowanych bez zmian: 0, konwertowanych: 0"},
      {"--date-format", "d/M/yy", true, "cut-off 1/1/11: copied unchanged 0, converted 0",
       "data graniczna 1/1/11: kopiowanych bez zmian: 0, konwertowanych: 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TPreviewedRun options;
    options.Edition = &EditionOf("transfer-convert");
    options.Source = "S.dat";
    options.Inputs.DatePattern = *TDatePattern::Parse(row.pattern);
    options.Inputs.DatePatternGiven = row.given;
    TEditionPreview preview;
    preview.Earliest = preview.Latest = TCalendarDate{2011, 2, 3};
    const std::vector<std::string> english = EditionPreviewReport(options, preview, {}, TReportLanguage::English);
    const std::vector<std::string> polish = EditionPreviewReport(options, preview, {}, TReportLanguage::Polish);
    const std::string zero = PackedDateText(TPackedDate{}, options.Inputs.DatePattern);
    const std::string first = options.Inputs.DatePattern.Format({2011, 2, 3});
    EXPECT_EQ(english[3], "dates from " + first + " to " + first + ", undated 0 (logged as " + zero + ")");
    EXPECT_EQ(english[4], row.english);
    const std::string polishFirst = row.given ? first : "03.02.2011";
    EXPECT_EQ(polish[3], "daty od " + polishFirst + " do " + polishFirst + ", bez daty: 0 (w dzienniku jako " + zero + ")");
    EXPECT_EQ(polish[4], row.polish);
  }
}

// --- one line per stopped run ------------------------------------------------------------------

TEST(StopReasonTextTest, SaysWhereAndWhyARunStops) {
  const struct {
    const char* name;
    std::uint64_t record;
    std::string_view text;
    std::array<std::uint8_t, 4> dateBytes;  // day, month, year (little-endian)
    const char* english;
    const char* polish;
  } rows[] = {
      {"a day the month does not have", 17, kInvalidDateText, {31, 4, 0xDB, 0x07},
       "record 17: the date 31.04.2011 does not exist", "rekord 17: data 31.04.2011 nie istnieje"},
      {"29 February of a common year", 2, kInvalidDateText, {29, 2, 0xDB, 0x07},
       "record 2: the date 29.02.2011 does not exist", "rekord 2: data 29.02.2011 nie istnieje"},
      {"a year past 9999", 1, kInvalidDateText, {1, 1, 0x00, 0x80},
       "record 1: the date 01.01.32768 does not exist", "rekord 1: data 01.01.32768 nie istnieje"},
      {"month 0", 5, kInvalidDateText, {1, 0, 0xDB, 0x07},
       "record 5: the date bytes 01 00 DB 07 hold no date", "rekord 5: bajty daty 01 00 DB 07 nie tworzą daty"},
      {"month 13", 5, kInvalidDateText, {1, 13, 0xDB, 0x07},
       "record 5: the date bytes 01 0D DB 07 hold no date", "rekord 5: bajty daty 01 0D DB 07 nie tworzą daty"},
      {"day 0", 6, kInvalidDateText, {0, 3, 0xDB, 0x07},
       "record 6: the date bytes 00 03 DB 07 hold no date", "rekord 6: bajty daty 00 03 DB 07 nie tworzą daty"},
      {"day 32", 6, kInvalidDateText, {32, 3, 0xDB, 0x07},
       "record 6: the date bytes 20 03 DB 07 hold no date", "rekord 6: bajty daty 20 03 DB 07 nie tworzą daty"},
      {"year 0", 7, kInvalidDateText, {1, 3, 0, 0},
       "record 7: the date bytes 01 03 00 00 hold no date", "rekord 7: bajty daty 01 03 00 00 nie tworzą daty"},
      {"a rounding", 17, kInvalidFloatText, {1, 3, 0xDB, 0x07},
       "record 17: a rate rule or a VAT amount cannot be rounded",
       "rekord 17: nie da się zaokrąglić reguły stawki ani kwoty VAT"},
      {"another failure, in the window's own words", 3, "Read error", {},
       "record 3: Read error", "rekord 3: Read error"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TEditionPreview::TStop stop = Stop(row.record, row.text, row.dateBytes);
    EXPECT_EQ(StopReasonText(stop, TReportLanguage::English), row.english);
    EXPECT_EQ(StopReasonText(stop, TReportLanguage::Polish), row.polish);
  }
}

}  // namespace
}  // namespace tolmar::inspection
