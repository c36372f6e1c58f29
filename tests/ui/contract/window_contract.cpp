// The window contract's cases, for every edition, against the view the program links: the table's
// geometry, the start, the focus, the full tab cycle, Escape on every tab stop, Enter and Space on a
// focused button, the boxes, the labels' texts and the task bar's title.
#include "tests/ui/contract/window_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

#include "engine/file_pair_checks.h"
#include "ui/model/form1_presenter.h"
#include "ui/model/window_input.h"
#include "tests/support/test_support.h"

namespace tolmar {

// Readable rows in failure messages.
void PrintTo(const TRect& rect, std::ostream* out) {
  *out << "{" << rect.Left << ", " << rect.Top << ", " << rect.Width << " x " << rect.Height << "}";
}
void PrintTo(const TPixelSize& size, std::ostream* out) { *out << size.Width << " x " << size.Height; }

namespace testing {

std::vector<std::string> FrameGapsIn(const std::function<std::uint32_t(int x, int y)>& pixel, const TRect& place,
                                     std::uint32_t face, std::uint32_t ground, int band) {
  const auto isLine = [&](int line, bool across) {
    const int from = (across ? place.Left : place.Top) + band;
    const int to = (across ? place.Right() : place.Bottom()) - band;
    for (int i = from; i < to; ++i) {
      const std::uint32_t colour = (across ? pixel(i, line) : pixel(line, i)) & 0xFFFFFF;
      if (colour == face || colour == ground) return false;
    }
    return from < to;
  };
  struct TEdge {
    const char* Name;
    int Outermost;  // the pixel line at the edge, inside place
    int Inward;     // the step towards the middle
    bool Across;    // a line along x
  };
  const TEdge edges[] = {{"left", place.Left, 1, false},
                         {"top", place.Top, 1, true},
                         {"right", place.Right() - 1, -1, false},
                         {"bottom", place.Bottom() - 1, -1, true}};
  std::vector<std::string> gaps;
  for (const TEdge& edge : edges) {
    bool found = false;
    for (int i = 0; i < band && !found; ++i) found = isLine(edge.Outermost + i * edge.Inward, edge.Across);
    if (!found) gaps.emplace_back(edge.Name);
  }
  return gaps;
}

namespace {

using enum TControlKind;

std::string EditionName(const ::testing::TestParamInfo<const TWindowEdition*>& info) {
  std::string name(info.param->ProgramName);
  std::ranges::replace(name, '-', '_');
  return name;
}

std::vector<const TWindowEdition*> AllEditions() {
  std::vector<const TWindowEdition*> editions;
  for (const TWindowEdition& edition : WindowEditions()) editions.push_back(&edition);
  return editions;
}

std::string_view ParentName(TPlace place) {
  return place == TPlace::Window ? "Form1" : place == TPlace::TopPanel ? "pnl_1" : "pnl_2";
}

class WindowContract : public ::testing::TestWithParam<const TWindowEdition*> {
 protected:
  void SetUp() override {
    window_ = OpenWindow(*GetParam());
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { window_.reset(); }

  IWindowDriver& W() { return *window_; }
  std::string PathLabel(TRole role) const { return std::string(ControlWithRole(layout, role)->Name); }

  // Tab from wherever the focus is until name has it: at most one round.
  void TabTo(std::string_view name) {
    for (std::size_t i = 0; i <= stops.size() && W().Focused() != name; ++i) W().Press(TContractKey::Tab);
    ASSERT_EQ(W().Focused(), name);
  }
  // Ticks chk_1 from the keyboard, which shows the working panel.
  void Acknowledge() {
    TabTo("chk_1");
    W().Press(TContractKey::Space);
    ASSERT_TRUE(W().IsChecked("chk_1"));
    ASSERT_TRUE(W().IsShown("pnl_2"));
  }
  // A file chosen with a file button pressed by Space.
  void Choose(std::string_view button, const std::string& path) {
    W().QueueChosenFile(path);
    TabTo(button);
    W().Press(TContractKey::Space);
  }
  void ExpectEveryControlThere() {
    for (const TControlRow& row : layout.Controls) EXPECT_TRUE(W().Exists(row.Name)) << row.Name;
  }

  const TResolvedLayout layout = LayoutOf(*GetParam());
  const std::vector<std::string_view> stops = TabStops(layout);

 private:
  std::unique_ptr<IWindowDriver> window_;
};

TEST_P(WindowContract, EveryControlSitsWhereTheLayoutTableSaysAndThePanelsFillTheWindow) {
  const TScale scale = W().Scale();
  EXPECT_EQ(W().ClientSize(), (TPixelSize{scale(layout.ClientSize.Width), scale(layout.ClientSize.Height)}));
  Acknowledge();  // the working panel's controls are measured where the user sees them
  const TPanelRects panels = PanelRects(layout, W().ClientSize(), scale);
  for (const TControlRow& row : layout.Controls) {
    SCOPED_TRACE(std::string(row.Name));
    ASSERT_TRUE(W().Exists(row.Name));
    EXPECT_EQ(W().ParentOf(row.Name), ParentName(row.Place));
    const TRect rect = W().RectOf(row.Name);
    const TRect table = ControlRect(row, scale);
    switch (row.Kind) {
      case Panel:
        EXPECT_EQ(rect, row.Name == "pnl_1" ? panels.Top : panels.Work);
        break;
      case Label:
      case WrappingLabel:
      case CheckBox:
        // Their widths follow their texts (LabelsShowTheirWholeText); the wrapping label keeps
        // its width, the check box its height.
        EXPECT_EQ(rect.Left, table.Left);
        EXPECT_EQ(rect.Top, table.Top);
        EXPECT_GT(rect.Width, 0);
        if (row.Kind == WrappingLabel) {
          EXPECT_EQ(rect.Width, table.Width);
        }
        if (row.Kind == CheckBox) {
          EXPECT_EQ(rect.Height, table.Height);
        }
        EXPECT_GE(rect.Height, table.Height);
        break;
      default:
        EXPECT_EQ(rect, table);
    }
  }
}

TEST_P(WindowContract, PanelsFollowTheWindowAndTheControlsStayPut) {
  Acknowledge();
  std::vector<TRect> before;
  for (const TControlRow& row : layout.Controls) before.push_back(W().RectOf(row.Name));
  const TPixelSize larger = W().ClientSize() + TPixelSize{200, 100};
  W().Resize(larger);
  ASSERT_EQ(W().ClientSize(), larger);
  const TPanelRects panels = PanelRects(layout, larger, W().Scale());
  EXPECT_EQ(W().RectOf("pnl_1"), panels.Top);
  EXPECT_EQ(W().RectOf("pnl_2"), panels.Work);
  for (std::size_t i = 0; i < layout.Controls.size(); ++i) {
    if (layout.Controls[i].Kind == Panel) continue;
    EXPECT_EQ(W().RectOf(layout.Controls[i].Name), before[i]) << layout.Controls[i].Name;
  }
}

TEST_P(WindowContract, StartsWithTheWarningOnlyAndTheFocusOnTheBoxThatSpaceTicks) {
  // The first tab stop has the focus, not the window: Space ticks the box at once.
  EXPECT_EQ(W().Focused(), "chk_1");
  EXPECT_TRUE(W().IsShown("pnl_1"));
  EXPECT_FALSE(W().IsShown("pnl_2"));
  EXPECT_FALSE(W().IsChecked("chk_1"));
  EXPECT_EQ(W().CutoffDate(), kDefaultCutoffDate);
  for (const TControlRow& row : layout.Controls) {
    const bool showsText = row.Kind == Label || row.Kind == WrappingLabel || row.Kind == CheckBox || row.Kind == Button;
    if (!showsText) continue;
    EXPECT_EQ(W().Text(row.Name), row.Text) << row.Name;
  }
  EXPECT_EQ(W().Text(PathLabel(TRole::SourcePath)), layout.Placeholder);
  if (const TControlRow* heading = ControlWithRole(layout, TRole::Heading)) {
    EXPECT_EQ(W().Text(heading->Name), GetParam()->Heading);
  }
  if (GetParam()->HasRules) {
    std::vector<std::string> values;
    for (std::string_view field : kRuleFieldNames) values.push_back(W().Text(field));
    EXPECT_EQ(values, (std::vector<std::string>{"4", "0", "6", "0"}));
  }

  W().Press(TContractKey::Space);
  EXPECT_TRUE(W().IsChecked("chk_1"));
  EXPECT_TRUE(W().IsShown("pnl_2"));
  EXPECT_EQ(W().Focused(), "chk_1");
  W().Press(TContractKey::Space);
  EXPECT_FALSE(W().IsChecked("chk_1"));
  EXPECT_FALSE(W().IsShown("pnl_2"));
  EXPECT_TRUE(W().TakeShownBoxes().empty());
}

TEST_P(WindowContract, TabAndShiftTabGoRoundEveryStopAndOutOfTheLog) {
  Acknowledge();
  std::vector<std::string> forward{W().Focused()};
  for (std::size_t i = 0; i < stops.size(); ++i) {
    W().Press(TContractKey::Tab);
    forward.push_back(W().Focused());
  }
  std::vector<std::string> expected(stops.begin(), stops.end());
  expected.push_back(expected.front());  // from the log round to chk_1
  EXPECT_EQ(forward, expected);

  std::vector<std::string> backward{W().Focused()};
  for (std::size_t i = 0; i < stops.size(); ++i) {
    W().Press(TContractKey::ShiftTab);
    backward.push_back(W().Focused());
  }
  std::ranges::reverse(expected);
  EXPECT_EQ(backward, expected);
  EXPECT_TRUE(W().TakeShownBoxes().empty());
}

TEST_P(WindowContract, EscapeOnEveryTabStopPressesNothingAndDestroysNothing) {
  // At start, with the working panel hidden and nothing chosen.
  W().Press(TContractKey::Escape);
  EXPECT_TRUE(W().TakeShownBoxes().empty());
  EXPECT_FALSE(W().IsShown("pnl_2"));

  // With a pair of files that would convert: a press of btn_1 would create the destination.
  ScratchFolder folder;
  const std::string source = folder.Path("source.dat");
  const std::string destination = folder.Path("destination.dat");
  WriteBytes(source, Bytes(GetParam()->Profile->RecordSize * 3, 0));
  Acknowledge();
  Choose("btn_2", source);
  Choose("btn_3", destination);
  ASSERT_EQ(W().FileDialogsOpened(), 2);
  ASSERT_EQ(W().Text(PathLabel(TRole::DestinationPath)), destination);

  TabTo("chk_1");
  for (std::string_view stop : stops) {
    SCOPED_TRACE("Escape on " + std::string(stop));
    TabTo(stop);
    W().Press(TContractKey::Escape);
    EXPECT_TRUE(W().TakeShownBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(W().IsChecked("chk_1"));
    EXPECT_TRUE(W().IsShown("pnl_2"));
    ExpectEveryControlThere();
  }

  // The working panel still works: unticked it goes, ticked it comes back with its paths, and
  // Tab goes into it.
  TabTo("chk_1");
  W().Press(TContractKey::Space);
  EXPECT_FALSE(W().IsShown("pnl_2"));
  W().Press(TContractKey::Space);
  EXPECT_TRUE(W().IsShown("pnl_2"));
  EXPECT_EQ(W().Text(PathLabel(TRole::SourcePath)), source);
  W().Press(TContractKey::Tab);
  EXPECT_EQ(W().Focused(), "btn_2");
  ExpectEveryControlThere();
}

TEST_P(WindowContract, EnterAndSpacePressTheFocusedButtonAndTheFocusComesBackAfterEachBox) {
  Acknowledge();
  for (const TContractKey key : {TContractKey::Enter, TContractKey::Space}) {
    SCOPED_TRACE(key == TContractKey::Enter ? "Enter" : "Space");
    TabTo("btn_1");
    W().Press(key);
    const std::vector<TShownBox> boxes = W().TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, kErrorCaption);
    EXPECT_EQ(boxes[0].Text, kSamePathText);
    EXPECT_EQ(W().Focused(), "btn_1");

    // The file dialog, cancelled: the label keeps its placeholder, the focus its button.
    const int dialogs = W().FileDialogsOpened();
    TabTo("btn_3");
    W().Press(key);
    EXPECT_EQ(W().FileDialogsOpened(), dialogs + 1);
    EXPECT_EQ(W().Focused(), "btn_3");
    EXPECT_EQ(W().Text(PathLabel(TRole::DestinationPath)), layout.Placeholder);
  }
  // Enter presses no other control, and there is no default button to press instead.
  for (const std::string_view stop : stops) {
    if (stop.starts_with("btn_")) continue;
    SCOPED_TRACE("Enter on " + std::string(stop));
    TabTo(stop);
    W().Press(TContractKey::Enter);
    EXPECT_TRUE(W().TakeShownBoxes().empty());
    EXPECT_TRUE(W().IsChecked("chk_1"));
  }
  EXPECT_EQ(W().FileDialogsOpened(), 2);
}

TEST_P(WindowContract, LabelsShowTheirWholeTextAndAPathLabelGrowsWithItsPath) {
  Acknowledge();
  for (const TControlRow& row : layout.Controls) {
    if (row.Kind != Label) continue;
    SCOPED_TRACE(std::string(row.Name));
    const int ink = W().InkWidth(row.Name);
    EXPECT_GT(ink, 0);
    EXPECT_LE(ink, W().RectOf(row.Name).Width);
  }
  // A long path: the label grows to the right with it; only the window's edge cuts it.
  ScratchFolder folder;
  const std::string path = folder.Path(std::string(100, 'D') + ".dat");
  Choose("btn_2", path);
  const std::string label = PathLabel(TRole::SourcePath);
  EXPECT_EQ(W().Text(label), path);
  EXPECT_LE(W().InkWidth(label), W().RectOf(label).Width);
  EXPECT_GT(W().RectOf(label).Right(), W().ClientSize().Width);
  // And the screen shows it so, as far as the window's edge, without waiting for a redraw.
  const int sightWidth = W().ClientSize().Width - W().RectOf(label).Left;
  EXPECT_GE(W().ShownInkWidth(label), std::min(W().InkWidth(label), sightWidth) - 8);
}

// Every label with a fixed text is drawn as wide as the table makes it, whatever font stands in for
// "MS Sans Serif": never past its place (a pixel of rounding allowed), and not shrunk to nothing.
TEST_P(WindowContract, FixedLabelsKeepToTheirTableWidthsInTheFontTheSystemHas) {
  Acknowledge();
  const TScale scale = W().Scale();
  for (const TControlRow& row : layout.Controls) {
    if (row.Kind != Label || row.Role != TRole::None || row.Width == 0) continue;
    SCOPED_TRACE(std::string(row.Name) + " \"" + std::string(row.Text) + "\"");
    const int ink = W().InkWidth(row.Name);
    const int table = scale(row.Width);
    EXPECT_LE(ink, table + 1);
    EXPECT_GE(ink * 10, table * 9);
  }
}

TEST_P(WindowContract, AChosenPathIsShownWholeAtOnce) {
  Acknowledge();
  ScratchFolder folder;
  const std::string label = PathLabel(TRole::DestinationPath);
  for (const std::string& name : {std::string("cel.dat"), std::string(30, 'x') + ".dat"}) {
    SCOPED_TRACE(name);
    Choose("btn_3", folder.Path(name));
    ASSERT_EQ(W().Text(label), folder.Path(name));
    const int sightWidth = W().ClientSize().Width - W().RectOf(label).Left;
    const int ink = std::min(W().InkWidth(label), sightWidth);
    EXPECT_GT(ink, W().RectOf(label).Width / 2);
    EXPECT_GE(W().ShownInkWidth(label), ink - 8);
  }
}

TEST_P(WindowContract, EveryFieldThePickerTheLogAndEveryButtonCarryTheNameAScreenReaderSays) {
  Acknowledge();
  std::map<std::string, std::string_view> read;
  for (const TControlRow& row : layout.Controls) {
    const std::string name = tolmar::AccessibleName(layout, row);
    if (name.empty()) continue;
    SCOPED_TRACE(std::string(row.Name));
    const std::string said = W().AccessibleName(row.Name);
    EXPECT_EQ(said, name);
    // Each control is told from every other by its name alone: the four rate fields too.
    const auto [same, added] = read.emplace(said, row.Name);
    EXPECT_TRUE(added) << row.Name << " and " << same->second << " are both read as: " << said;
  }
  // The file buttons say the path their label shows: the placeholder, then the chosen file.
  for (const TRole role : {TRole::SourcePath, TRole::DestinationPath}) {
    EXPECT_EQ(W().AccessibleDescription(PathButton(role)), layout.Placeholder) << PathButton(role);
  }
  ScratchFolder folder;
  const std::string source = folder.Path("źródło.dat");
  Choose(PathButton(TRole::SourcePath), source);
  EXPECT_EQ(W().AccessibleDescription(PathButton(TRole::SourcePath)), source);
  EXPECT_EQ(W().AccessibleDescription(PathButton(TRole::DestinationPath)), layout.Placeholder);
}

// The cut-off date is changed part by part in the picker or picked in its calendar, and a keyboard
// reaches both: F4 and Alt+Down drop the calendar down, Escape there closes it and leaves the date
// as it was; Alt+Up changes nothing; and Escape on the picker itself still does nothing at all.
TEST_P(WindowContract, F4AndAltDownOpenThePickersCalendarAndEscapeClosesItWithTheDateKept) {
  Acknowledge();
  TabTo("dtp_1");
  const TCalendarDate date = W().CutoffDate();
  ASSERT_FALSE(W().CalendarOpen());
  for (const TContractKey key : {TContractKey::F4, TContractKey::AltDown}) {
    SCOPED_TRACE(key == TContractKey::F4 ? "F4" : "Alt+Down");
    W().Press(key);
    EXPECT_TRUE(W().CalendarOpen());
    EXPECT_EQ(W().CutoffDate(), date);
    // Moving about the calendar (where it takes the arrows) is undone by Escape.
    W().Press(TContractKey::Right);
    EXPECT_TRUE(W().CalendarOpen());
    W().Press(TContractKey::Escape);
    EXPECT_FALSE(W().CalendarOpen());
    EXPECT_EQ(W().CutoffDate(), date);
    EXPECT_EQ(W().Focused(), "dtp_1");
  }
  W().Press(TContractKey::AltUp);
  EXPECT_FALSE(W().CalendarOpen());
  EXPECT_EQ(W().CutoffDate(), date);
  W().Press(TContractKey::Escape);
  EXPECT_FALSE(W().CalendarOpen());
  EXPECT_EQ(W().CutoffDate(), date);
  EXPECT_EQ(W().Focused(), "dtp_1");
  EXPECT_TRUE(W().TakeShownBoxes().empty());
  EXPECT_TRUE(W().IsChecked("chk_1"));
  EXPECT_TRUE(W().IsShown("pnl_2"));
  ExpectEveryControlThere();
  // F4 elsewhere opens nothing.
  TabTo("btn_1");
  W().Press(TContractKey::F4);
  EXPECT_FALSE(W().CalendarOpen());
  EXPECT_TRUE(W().TakeShownBoxes().empty());
}

// The log's frame is drawn whole, each of its four edges a line of its own, at every scale: where
// the scale puts the log between the screen's pixels, a line stroked on its edge was half cut off
// and half painted over by the text.
TEST_P(WindowContract, TheLogsFrameIsDrawnWholeOnAllFourEdges) {
  Acknowledge();
  const TShownControl log = W().Shown("mmo_1");
  ASSERT_GT(log.Width * log.Height, 0);
  // A frame up to three of the window's pixels wide.
  const int band = static_cast<int>(std::ceil(3 * W().Scale().Dpi / 96.0 * log.PixelsPerUnit));
  const auto pixel = [&log](int x, int y) { return log.At(x, y); };
  EXPECT_EQ(FrameGapsIn(pixel, TRect{0, 0, log.Width, log.Height}, log.Face, log.Ground, band),
            std::vector<std::string>{});
}

// The focused box shows its focus around its whole text: the pixels that the focus changes reach
// past the last pixel of its text, which the box shows whole (its measured width is the one its text
// is drawn with).
TEST_P(WindowContract, TheFocusedBoxsFocusMarkEnclosesItsWholeText) {
  Acknowledge();
  TabTo("btn_2");
  const TShownControl plain = W().Shown("chk_1");
  TabTo("chk_1");
  const TShownControl focused = W().Shown("chk_1");
  ASSERT_EQ(focused.Width, plain.Width);
  ASSERT_EQ(focused.Height, plain.Height);
  int ink = 0;
  int mark = 0;
  for (int y = 0; y < plain.Height; ++y)
    for (int x = 0; x < plain.Width; ++x) {
      if (plain.At(x, y) != plain.Face) ink = std::max(ink, x + 1);
      if (focused.At(x, y) != plain.At(x, y)) mark = std::max(mark, x + 1);
    }
  EXPECT_GT(ink, 0);
  EXPECT_LT(ink, plain.Width) << "the text runs to the box's edge, where it is cut";
  EXPECT_GT(mark, ink) << "the focus mark ends at " << mark << ", the text's last pixel at " << ink << " of "
                       << plain.Width;
}

TEST_P(WindowContract, TheTaskBarShowsTheApplicationTitle) {
  EXPECT_FALSE(W().ApplicationTitle().empty());
  EXPECT_EQ(W().TaskBarTitle(), W().ApplicationTitle());
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowContract, ::testing::ValuesIn(AllEditions()), EditionName);

}  // namespace
}  // namespace testing
}  // namespace tolmar
