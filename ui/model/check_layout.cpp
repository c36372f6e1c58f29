// The check window's table of controls and bands, and the places it gives them in a client area.
#include "ui/model/check_layout.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "ui/model/check_presenter.h"
#include "ui/model/check_programs.h"
#include "ui/model/window_editions.h"

namespace tolmar {

namespace {

using enum TCheckKind;
using enum TCheckBand;

// Holds the check window's controls and bands as two constant tables and turns them, with the
// sizes a view measures, into rectangles. The least client size is summed from what the bands
// need; PlaceCheckControls raises the given size to it, then deals out heights band by band and
// widths control by control. The row table also gives the tab cycle, the creation order and the
// focused row by which RouteCheckKey decides. Nothing here keeps state, and placed rectangles are
// matched to controls by their index in kRows.
constexpr TCheckBandRow kBands[] = {
    {Folder, 0, 0, false},   {Inputs, 0, 0, false},   {Foreign, 0, 0, false}, {List, 6, 3, false},
    {Detail, 4, 2, false},   {Progress, 0, 0, false}, {Status, 3, 0, false},  {Buttons, 0, 0, true},
};
// The heights array and the count of gaps between bands rely on kCheckBands, so a band row added
// without raising that number stops the build here.
static_assert(std::size(kBands) == kCheckBands);

// "na" alone would not tell the rules apart to a screen reader: each field says its rule.
constexpr TCheckRow kRows[] = {
    {"folderButton", Button, Folder, "Wybierz folder…", {}, 0},
    {"folderPath", PathField, Folder, {}, "Sprawdzany folder", 1, 20, true},
    // A click leaves the focus where it is, as F5 does: a rule field being typed in keeps its caret
    // and the scan takes its text as it stands, once (leaving the field would scan before the click).
    {"rescanButton", Button, Folder, "Sprawdź ponownie (F5)", {}, 2, 0, false, false, false},
    {"cutoffLabel", Label, Inputs, "Data graniczna:", {}, -1},
    {"cutoffDate", DatePicker, Inputs, {}, "Data graniczna", 3},
    {"rule1Label", Label, Inputs, "Reguła 1: stawka", {}, -1, 0, false, true},
    {"rule1From", RuleField, Inputs, {}, "Reguła 1: stawka", 4, 10},
    {"rule1ToLabel", Label, Inputs, "na", {}, -1},
    {"rule1To", RuleField, Inputs, {}, "Reguła 1: zamiana na", 5, 10},
    {"rule2Label", Label, Inputs, "Reguła 2: stawka", {}, -1, 0, false, true},
    {"rule2From", RuleField, Inputs, {}, "Reguła 2: stawka", 6, 10},
    {"rule2ToLabel", Label, Inputs, "na", {}, -1},
    {"rule2To", RuleField, Inputs, {}, "Reguła 2: zamiana na", 7, 10},
    {"foreignLine", LineLabel, Foreign, {}, {}, -1},
    {"foreignToggle", ToggleButton, Foreign, {}, {}, 8},
    {"fileList", FileList, List, {}, "Pliki folderu", 9, 0, true},
    {"detail", DetailText, Detail, {}, "Szczegóły zaznaczonego pliku", 10, 0, true},
    {"progress", ProgressLabel, Progress, {}, {}, -1, 20, true},
    {"cancelButton", Button, Progress, "Przerwij", {}, 11},
    {"status", StatusLabel, Status, {}, {}, -1, 0, true},
    {"openButton", Button, Buttons, {}, {}, 12},
    {"compareButton", Button, Buttons, "Sprawdź wynik…", {}, 13},
};

// The least width of a button, as the system's dialogs keep it: 50 dialog units (a quarter of a character each).
int LeastButtonWidth(const TCheckMeasures& measures) {
  // Multiplying before dividing keeps the half of 12.5 characters: a 7-pixel character gives 350 /
  // 4 = 87, where 50 / 4 first would give 84.
  return std::max(measures.CharacterWidth * 50 / 4, measures.LeastButtonWidth);
}
// One and three quarter characters, rounded down: 49 / 4 = 12 pixels for a 7-pixel character.
int Margin(const TCheckMeasures& measures) { return measures.CharacterWidth * 7 / 4; }
int Gap(const TCheckMeasures& measures) { return measures.CharacterWidth; }

int GapBefore(const TCheckRow& row, bool first, const TCheckMeasures& measures) {
  // A band's first control stands right at the margin, whatever its row asks for.
  if (first) return 0;
  return row.WideGapBefore ? 3 * measures.CharacterWidth : Gap(measures);
}

int BandHeight(const TCheckBandRow& band, const TCheckMeasures& measures) {
  // For a fixed band this is its final height; for the list and the detail it is only the floor
  // below which sharing must not take them.
  return band.Lines == 0 ? measures.ControlHeight : band.Lines * measures.LineHeight;
}

// The widths a band's controls need, and what the band needs in all, margins included.
int BandWidth(TCheckBand band, const TCheckMeasures& measures) {
  int width = 2 * Margin(measures);
  bool first = true;
  // first turns false only when a row of this band is counted, so the rows of other bands that
  // come before cost it no gap.
  for (const TCheckRow& row : kRows) {
    if (row.Band != band) continue;
    width += GapBefore(row, first, measures) + NeededWidth(row, measures);
    first = false;
  }
  return width;
}

}  // namespace

std::span<const TCheckRow> CheckRows() { return kRows; }
std::span<const TCheckBandRow> CheckBands() { return kBands; }

// The pointer goes into kRows itself, so CheckCreationOrder and CheckRectOf can subtract kRows
// from it to get the row's index. An unknown name gives nullptr.
const TCheckRow* FindCheckRow(std::string_view name) {
  const auto found = std::ranges::find(kRows, name, &TCheckRow::Name);
  return found == std::end(kRows) ? nullptr : &*found;
}

std::vector<std::string_view> CheckTabStops() {
  std::vector<const TCheckRow*> stops;
  for (const TCheckRow& row : kRows)
    if (row.TabOrder >= 0) stops.push_back(&row);
  // This sort is not stable, so each TabOrder must be used once; two equal numbers would leave the
  // order of their controls open.
  std::ranges::sort(stops, {}, &TCheckRow::TabOrder);
  std::vector<std::string_view> names;
  for (const TCheckRow* row : stops) names.push_back(row->Name);
  return names;
}

std::vector<const TCheckRow*> CheckCreationOrder() {
  std::vector<const TCheckRow*> order;
  // Rows are compared by address, so order must hold pointers into kRows and not copies.
  const auto made = [&order](const TCheckRow& row) { return std::ranges::find(order, &row) != order.end(); };
  for (std::string_view stop : CheckTabStops()) {
    const auto at = static_cast<std::size_t>(FindCheckRow(stop) - kRows);
    // first walks back over the rows without a tab stop that stand just before this one. For
    // rule1From at index 6 it halts at rule1Label, index 5, because cutoffDate at 4 is a stop
    // itself.
    std::size_t first = at;
    while (first > 0 && kRows[first - 1].TabOrder < 0 && !made(kRows[first - 1])) --first;
    for (std::size_t i = first; i <= at; ++i) order.push_back(&kRows[i]);
  }
  // Catches rows that stand after the last tab stop. The present table ends with a stop, so the
  // loop adds nothing to it.
  for (const TCheckRow& row : kRows)
    if (!made(row)) order.push_back(&row);
  return order;
}

// The position in kCheckRuleFields is the index the presenter's RuleField takes, so that list's
// order binds both: rule2To gives 3, cancelButton -1.
int RuleFieldIndex(std::string_view name) {
  const auto found = std::ranges::find(kCheckRuleFields, name);
  return found == std::end(kCheckRuleFields) ? -1 : static_cast<int>(found - std::begin(kCheckRuleFields));
}

std::vector<std::string> TextsOf(const TCheckRow& row) {
  if (!row.Text.empty()) return {std::string(row.Text)};
  // Picked by name, because openButton has the kind of a button with a fixed text although its
  // caption follows the selected file.
  if (row.Name == "openButton") {
    std::vector<std::string> texts = {"Otwórz w programie…"};
    // With a caption for every program, NeededWidth keeps room for the longest one, and the button
    // need not change its width when the selection does.
    for (const TWindowEdition& edition : WindowEditions())
      texts.push_back("Otwórz w programie " + std::string(ProgramMenuName(edition.ProgramName)));
    return texts;
  }
  if (row.Name == "foreignToggle") return {"Pokaż", "Ukryj"};
  if (row.Name == "foreignLine")
    return {"Pliki, które nie pasują do żadnego programu: 99999; pliki, których nie udało się odczytać: 99999"};
  return {};
}

std::string_view CheckReadName(const TCheckRow& row) { return row.ReadName.empty() ? row.Text : row.ReadName; }

int NeededWidth(const TCheckRow& row, const TCheckMeasures& measures) {
  int text = 0;
  for (const std::string& each : TextsOf(row)) text = std::max(text, measures.TextWidth(each));
  switch (row.Kind) {
    case Button:
    case ToggleButton: return std::max(text + measures.ButtonFrame, LeastButtonWidth(measures));
    case Label:
    case LineLabel: return text;
    case DatePicker: return measures.DatePickerWidth;
    case PathField:
    case RuleField:
    case ProgressLabel: return row.Characters * measures.CharacterWidth;
    case FileList:
    case DetailText:
    // Zero is only the start: these rows stretch, so PlaceCheckControls gives them the whole width
    // their band has to spare.
    case StatusLabel: return 0;
  }
  return 0;
}

int ColumnStartWidth(std::size_t column, const TCheckMeasures& measures) {
  assert(column < std::size(kCheckColumnCharacters) && "one width per column");
  const int title = measures.TextWidth(ColumnTitle(static_cast<TCheckColumn>(column)));
  // The title often decides. If each letter were one average character wide, Dopasowanie would
  // need 11 + 6 = 17 characters against its table width of 10.
  return std::max(kCheckColumnCharacters[column] * measures.CharacterWidth,
                  title + kSortArrowCharacters * measures.CharacterWidth);
}

bool ColumnIsRightAligned(std::size_t column) {
  const auto kind = static_cast<TCheckColumn>(column);
  return kind == TCheckColumn::Records || kind == TCheckColumn::Copied || kind == TCheckColumn::Converted;
}

TPixelSize MinimumCheckClientSize(const TCheckMeasures& measures) {
  // The height starts with the two margins, while the width starts at 0 because BandWidth already
  // counts them.
  TPixelSize least{0, 2 * Margin(measures)};
  for (const TCheckBandRow& band : kBands) {
    least.Width = std::max(least.Width, BandWidth(band.Band, measures));
    least.Height += BandHeight(band, measures);
  }
  // Gaps lie only between bands, so eight bands have seven.
  least.Height += (static_cast<int>(kCheckBands) - 1) * Gap(measures);
  return least;
}

TPixelSize DefaultCheckClientSize(const TCheckMeasures& measures, TPixelSize available) {
  const TPixelSize least = MinimumCheckClientSize(measures);
  const TPixelSize wanted{std::min(kCheckDefaultCharacters * measures.CharacterWidth, available.Width),
                          std::min(kCheckDefaultLines * measures.LineHeight, available.Height)};
  // The minimum is applied last and so wins over a small screen: a least width of 900 against 800
  // available gives 900.
  return {std::max(wanted.Width, least.Width), std::max(wanted.Height, least.Height)};
}

std::vector<TRect> PlaceCheckControls(TPixelSize clientSize, const TCheckMeasures& measures) {
  const TPixelSize least = MinimumCheckClientSize(measures);
  // Raising the size first keeps spare at zero or above in each band, so no stretching control
  // falls below the width it needs.
  const TPixelSize size{std::max(clientSize.Width, least.Width), std::max(clientSize.Height, least.Height)};
  const int margin = Margin(measures);
  const int gap = Gap(measures);

  // The bands' heights: the fixed ones at theirs, the list and the detail share the rest by weight.
  std::array<int, kCheckBands> heights{};
  int fixed = 2 * margin + (static_cast<int>(kCheckBands) - 1) * gap;
  int weights = 0;
  int leastShared = 0;
  for (const TCheckBandRow& band : kBands) {
    if (band.Weight == 0) fixed += BandHeight(band, measures);
    weights += band.Weight;
    if (band.Weight > 0) leastShared += BandHeight(band, measures);
  }
  const int shared = std::max(size.Height - fixed, leastShared);
  int given = 0;
  for (std::size_t i = 0; i < kCheckBands; ++i) {
    const TCheckBandRow& band = kBands[i];
    if (band.Weight == 0) {
      heights[i] = BandHeight(band, measures);
      continue;
    }
    // The last shared band takes what the division leaves over.
    const bool last = std::none_of(kBands + i + 1, std::end(kBands), [](const TCheckBandRow& b) { return b.Weight > 0; });
    // With 501 pixels to share by 3 and 2, the list gets 501 * 3 / 5 = 300 and the detail the
    // remaining 201, so no pixel is lost. The least lines, 6 and 4, stand in the same ratio as the
    // weights; with another ratio the floor of the first band could eat into the last one's.
    heights[i] = last ? shared - given : std::max(shared * band.Weight / weights, BandHeight(band, measures));
    given += heights[i];
  }

  // Sized at once because it is filled by table index, while the loop goes band by band.
  std::vector<TRect> places(std::size(kRows));
  int top = margin;
  for (std::size_t b = 0; b < kCheckBands; ++b) {
    const TCheckBandRow& band = kBands[b];
    const int height = heights[b];
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < std::size(kRows); ++i)
      if (kRows[i].Band == band.Band) members.push_back(i);
    // What the band's controls need, and what its stretching controls share beyond that.
    int needed = 0;
    int stretching = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const TCheckRow& row = kRows[members[k]];
      needed += GapBefore(row, k == 0, measures) + NeededWidth(row, measures);
      stretching += row.Stretches ? 1 : 0;
    }
    const int spare = size.Width - 2 * margin - needed;
    // A right-aligned band puts its spare width before its first control. If one of its controls
    // stretched, that control would take the spare width and the row would start at the margin.
    int left = margin + (band.RightAligned && stretching == 0 ? spare : 0);
    int handedOut = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const TCheckRow& row = kRows[members[k]];
      left += GapBefore(row, k == 0, measures);
      int width = NeededWidth(row, measures);
      if (row.Stretches) {
        // The last stretching control takes what is left after the halving. No band of the table
        // has more than one, so stretching drops to 0 at once and that control gets all of spare.
        const int share = --stretching == 0 ? spare - handedOut : spare / 2;
        width += share;
        handedOut += share;
      }
      // A line of text stands in the middle of its band's height; every other control fills it.
      const bool line = row.Kind == Label || row.Kind == LineLabel || row.Kind == ProgressLabel;
      const int rowHeight = line ? measures.LineHeight : height;
      // A 16-pixel line in a 30-pixel band starts (30 - 16) / 2 = 7 pixels down; for a control
      // that fills the band the offset is 0.
      places[members[k]] = TRect{left, top + (height - rowHeight) / 2, width, rowHeight};
      left += width;
    }
    top += height + gap;
  }
  return places;
}

TRect CheckRectOf(const std::vector<TRect>& places, std::string_view name) {
  const TCheckRow* row = FindCheckRow(name);
  // places must be a whole result of PlaceCheckControls, since the row's index in kRows is used as
  // the index there.
  assert(row != nullptr && places.size() == std::size(kRows) && "a control of the table, placed");
  return places[static_cast<std::size_t>(row - kRows)];
}

TKeyRoute RouteCheckKey(const TCheckRow* focused, const TKeyPress& key) {
  // A route found here ends the decision, so the cases below see only the keys that
  // WindowWideRoute leaves open.
  if (const std::optional<TKeyRoute> route = WindowWideRoute(key)) return *route;
  // Repeats of a held F5 become Nothing, which KeyPressed reports as handled, so one press starts
  // one scan.
  if (key.Key == TKey::F5) return key.Repeat ? TKeyRoute::Nothing : TKeyRoute::Rescan;
  if (key.Key == TKey::Escape) return TKeyRoute::Nothing;
  if (key.Key != TKey::Enter) return TKeyRoute::Control;
  // From here on the key is Enter. Its repeats are dropped too, or holding it in the list would
  // start the program again and again.
  if (focused == nullptr || key.Repeat) return TKeyRoute::Nothing;
  switch (focused->Kind) {
    case FileList: return TKeyRoute::OpenRow;
    case Button:
    case ToggleButton: return TKeyRoute::PressButton;
    case RuleField: return TKeyRoute::Field;
    // Enter on the date picker, the folder field or the detail text counts as handled without
    // doing anything.
    default: return TKeyRoute::Nothing;
  }
}

}  // namespace tolmar
