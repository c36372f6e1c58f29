// The check window's table: its names and tab cycle, the keys' routes, and the places it gives the
// controls, from the smallest window up.
#include "ui/model/check_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ui/model/check_presenter.h"

namespace tolmar {
namespace {

// A font whose every character is charWidth wide (UTF-8 continuation bytes take no width).
TCheckMeasures Measures(int charWidth, int lineHeight) {
  // Sizes follow from the two font numbers in whole pixels: a line of 13 gives controls 13 + 6 =
  // 19 high, a line of 20 gives 30. A test can thus stand for a screen density by its font alone.
  return TCheckMeasures{.CharacterWidth = charWidth,
                        .LineHeight = lineHeight,
                        .ControlHeight = lineHeight + lineHeight / 2,
                        .ButtonFrame = 2 * charWidth,
                        .DatePickerWidth = 14 * charWidth,
                        .TextWidth = [charWidth](std::string_view text) {
                          // Counts the bytes that don't have the form 10xxxxxx, so a two-byte
                          // letter such as "ż" counts as one character.
                          return charWidth * static_cast<int>(std::ranges::count_if(
                                                 text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
                        }};
}

TEST(CheckLayoutTest, EveryControlHasOneNameAndTheTabCycleHasNoGaps) {
  std::set<std::string_view> names;
  // The insert reports false for a name that is there already, so a duplicate fails with its own
  // name in the message.
  for (const TCheckRow& row : CheckRows()) EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
  const std::vector<std::string_view> stops = CheckTabStops();
  const std::vector<std::string_view> expected = {
      "folderButton", "folderPath", "rescanButton",  "cutoffDate", "rule1From",    "rule1To",    "rule2From",
      "rule2To",      "foreignToggle", "fileList", "detail",     "cancelButton", "openButton", "compareButton"};
  EXPECT_EQ(stops, expected);
  // Each stop's number equals its place in the list, so the 14 stops carry 0 to 13 with no gap and
  // no number used twice.
  for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(FindCheckRow(stops[i])->TabOrder, static_cast<int>(i));
  EXPECT_NE(std::ranges::find(stops, kCheckFirstFocus), stops.end());
  // What a screen reader says tells every tab stop apart, the texts the presenter gives aside.
  std::set<std::string_view> read;
  for (std::string_view stop : stops) {
    const TCheckRow& row = *FindCheckRow(stop);
    if (row.Name == "openButton" || row.Name == "foreignToggle") continue;
    EXPECT_FALSE(CheckReadName(row).empty()) << stop;
    EXPECT_TRUE(read.insert(CheckReadName(row)).second) << stop;
  }
  // Goes from index to name and back to the same index, so a rule field's name and its place in
  // the rule values cannot drift apart.
  for (std::size_t i = 0; i < std::size(kCheckRuleFields); ++i) EXPECT_EQ(RuleFieldIndex(kCheckRuleFields[i]), static_cast<int>(i));
  EXPECT_FALSE(FindCheckRow("rescanButton")->ClickTakesFocus) << "a rule field being typed in keeps its caret";
}

// Made in this order, the tab stops take the cycle's order, and each field's label is made just
// before the field it names.
TEST(CheckLayoutTest, TheCreationOrderIsTheTabCycleWithEachLabelBeforeItsField) {
  // Same count as the table and no pointer twice: together these two checks leave no row out.
  const std::vector<const TCheckRow*> order = CheckCreationOrder();
  ASSERT_EQ(order.size(), CheckRows().size());
  EXPECT_EQ(std::set<const TCheckRow*>(order.begin(), order.end()).size(), order.size()) << "every row once";
  std::vector<std::string_view> stops;
  // Rows with a negative TabOrder, such as labels, are not stops and are passed over; what remains
  // must be the tab cycle itself.
  for (const TCheckRow* row : order)
    if (row->TabOrder >= 0) stops.push_back(row->Name);
  EXPECT_EQ(stops, CheckTabStops());
  // The place of a control in the creation order, found by its name.
  const auto at = [&order](std::string_view name) {
    return std::ranges::find(order, name, &TCheckRow::Name) - order.begin();
  };
  struct TCase {
    std::string_view Label;
    std::string_view Field;
  };
  for (const TCase c : {TCase{"cutoffLabel", "cutoffDate"}, TCase{"rule1Label", "rule1From"},
                        TCase{"rule1ToLabel", "rule1To"}, TCase{"rule2Label", "rule2From"},
                        TCase{"rule2ToLabel", "rule2To"}, TCase{"foreignLine", "foreignToggle"}}) {
    SCOPED_TRACE(c.Field);
    // The two must be direct neighbours: a label that came earlier, but with another control
    // between, fails.
    EXPECT_EQ(at(c.Label) + 1, at(c.Field));
  }
}

TEST(CheckLayoutTest, KeysRouteByTheFocusedControl) {
  struct TCase {
    const char* Name;
    std::string_view Focused;
    TKeyPress Key;
    TKeyRoute Route;
  };
  using enum TKeyRoute;
  // The same key goes different ways by the control that has the focus. Enter opens the row in the
  // list, presses a button, belongs to a rule field, and does nothing in the detail or the path.
  // F1 and F5 act from the controls tried here, but held down they come to Nothing, as Enter held
  // on the list does, so that a long press acts once.
  const TCase cases[] = {
      {"F1 anywhere", "detail", {.Key = TKey::F1}, OpenGuide},
      {"F1 held", "detail", {.Key = TKey::F1, .Repeat = true}, Nothing},
      {"F1 with nothing focused", "", {.Key = TKey::F1}, OpenGuide},
      {"F5 in a rule field", "rule1To", {.Key = TKey::F5}, Rescan},
      {"F5 held", "fileList", {.Key = TKey::F5, .Repeat = true}, Nothing},
      {"Tab", "fileList", {.Key = TKey::Tab}, Navigate},
      {"Shift+Tab", "folderButton", {.Key = TKey::Tab, .Shift = true}, Navigate},
      {"Enter on the list", "fileList", {.Key = TKey::Enter}, OpenRow},
      {"Enter held on the list", "fileList", {.Key = TKey::Enter, .Repeat = true}, Nothing},
      {"Enter on a button", "compareButton", {.Key = TKey::Enter}, PressButton},
      {"Enter on the toggle", "foreignToggle", {.Key = TKey::Enter}, PressButton},
      {"Enter in a rule field", "rule2From", {.Key = TKey::Enter}, Field},
      {"Enter in the detail", "detail", {.Key = TKey::Enter}, Nothing},
      {"Enter in the path", "folderPath", {.Key = TKey::Enter}, Nothing},
      {"Escape in a rule field", "rule1From", {.Key = TKey::Escape}, Nothing},
      {"Escape on the list", "fileList", {.Key = TKey::Escape}, Nothing},
      {"Escape on a button", "cancelButton", {.Key = TKey::Escape}, Nothing},
      {"Space on a button", "folderButton", {.Key = TKey::Space}, Control},
      {"arrows in the list", "fileList", {.Key = TKey::Down}, Control},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(RouteCheckKey(FindCheckRow(row.Focused), row.Key), row.Route);
  }
}

// At the smallest size, and at any size asked below it, every control lies inside the client area,
// as wide as each of its texts needs, clear of its neighbours; the list and the detail share their
// height three to two.
TEST(CheckLayoutTest, EveryTextShowsWholeFromTheSmallestSizeUp) {
  struct TCase {
    const char* Name;
    TCheckMeasures Measures;
    TPixelSize Asked;
  };
  const TCase cases[] = {
      {"96 dpi, 500x300 asked", Measures(6, 13), {500, 300}},
      {"144 dpi, 500x300 asked", Measures(9, 20), {500, 300}},
      {"96 dpi, nothing asked", Measures(6, 13), {0, 0}},
      {"96 dpi, the default size", Measures(6, 13), DefaultCheckClientSize(Measures(6, 13), {4000, 3000})},
      {"144 dpi, the default size", Measures(9, 20), DefaultCheckClientSize(Measures(9, 20), {4000, 3000})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPixelSize least = MinimumCheckClientSize(c.Measures);
    // Each side is raised to its minimum by itself, so a size that is too narrow but high enough
    // keeps its height. The controls are placed from the size as asked, and so must do this
    // raising themselves.
    const TPixelSize client{std::max(c.Asked.Width, least.Width), std::max(c.Asked.Height, least.Height)};
    const std::vector<TRect> places = PlaceCheckControls(c.Asked, c.Measures);
    ASSERT_EQ(places.size(), CheckRows().size());
    const TRect* before = nullptr;
    TCheckBand band{};
    for (std::size_t i = 0; i < places.size(); ++i) {
      const TCheckRow& row = CheckRows()[i];
      const TRect& place = places[i];
      SCOPED_TRACE(row.Name);
      EXPECT_GE(place.Left, 0);
      EXPECT_GE(place.Top, 0);
      EXPECT_LE(place.Right(), client.Width);
      EXPECT_LE(place.Bottom(), client.Height);
      EXPECT_GE(place.Width, NeededWidth(row, c.Measures));
      EXPECT_GE(place.Height, c.Measures.LineHeight);
      // Compares a row with the one before it in the table when both share a band, which relies on
      // a band's rows standing in the table from left to right.
      if (before != nullptr && band == row.Band) {
        EXPECT_LE(before->Right(), place.Left);
      }
      before = &place;
      band = row.Band;
    }
    const int list = CheckRectOf(places, "fileList").Height;
    const int detail = CheckRectOf(places, "detail").Height;
    // Three to two means twice the list equals three times the detail. Whole pixels rarely divide
    // so: 101 split into 60 and 41 gives 120 against 123, which the margin of 5 lets through.
    EXPECT_NEAR(list * 2, detail * 3, 5);
  }
  const TCheckMeasures small = Measures(6, 13);
  EXPECT_EQ(PlaceCheckControls({500, 300}, small), PlaceCheckControls(MinimumCheckClientSize(small), small))
      << "the window refuses to be smaller";
  // The minimum is measured from the font, so a larger font makes a larger least window.
  EXPECT_GT(MinimumCheckClientSize(Measures(9, 20)).Width, MinimumCheckClientSize(small).Width);
  EXPECT_GT(MinimumCheckClientSize(small).Width, 500) << "the inputs' row is wider than 500 pixels at 96 dpi";
}

TEST(CheckLayoutTest, TheDefaultSizeIsOneSizeInTheFontsUnitsWithinTheScreen) {
  const TCheckMeasures measures = Measures(6, 13);
  EXPECT_EQ(DefaultCheckClientSize(measures, {4000, 3000}),
            (TPixelSize{kCheckDefaultCharacters * 6, kCheckDefaultLines * 13}));
  // The screen limits the default size, but the minimum outranks the screen, on each side
  // separately. On the 100 x 100 screen below, the minimum is all that remains.
  EXPECT_EQ(DefaultCheckClientSize(measures, {700, 400}),
            (TPixelSize{std::max(700, MinimumCheckClientSize(measures).Width),
                        std::max(400, MinimumCheckClientSize(measures).Height)}));
  EXPECT_EQ(DefaultCheckClientSize(measures, {100, 100}), MinimumCheckClientSize(measures));
}

TEST(CheckLayoutTest, AColumnStartsWideEnoughForItsTitleBesideTheSortArrow) {
  const TCheckMeasures measures = Measures(6, 13);
  for (std::size_t column = 0; column < kCheckColumns; ++column) {
    SCOPED_TRACE(column);
    const int title = measures.TextWidth(ColumnTitle(static_cast<TCheckColumn>(column)));
    // The 6 is the width of a character in these measures; a title of ten characters needs 60
    // pixels and the arrow's characters on top.
    EXPECT_GE(ColumnStartWidth(column, measures), title + kSortArrowCharacters * 6);
    EXPECT_GE(ColumnStartWidth(column, measures), kCheckColumnCharacters[column] * 6);
  }
}

}  // namespace
}  // namespace tolmar
