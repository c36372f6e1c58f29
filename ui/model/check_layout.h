// The check window's controls as one table (names, kinds, texts, screen-reader names, tab order,
// their band of the window and their sizes in the font's units), the keys' routes over it, and
// where each control goes in a client area: decided here once, drawn by each view.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model/form1_layout.h"
#include "ui/model/window_input.h"

namespace tolmar {

enum class TCheckKind {
  Button,         // a push button with a text of its own
  ToggleButton,   // a push button whose text the presenter gives ("Pokaż"/"Ukryj")
  PathField,      // a read-only one-line field that shows the folder
  Label,          // a one-line text that names the control after it
  LineLabel,      // a one-line text the presenter gives, shown whole
  DatePicker,
  RuleField,      // a rate identifier field of a rule
  FileList,       // the files, with column headers
  DetailText,     // the selected file's report, read-only, several lines
  ProgressLabel,  // the scan's progress: one line, cut at the end when a name is longer than the window
  StatusLabel,    // what was found or done, wrapped to its lines
};

// The window's bands, top to bottom. Each control lies in one band, left to right in table order.
enum class TCheckBand { Folder, Inputs, Foreign, List, Detail, Progress, Status, Buttons };
inline constexpr std::size_t kCheckBands = 8;

struct TCheckBandRow {
  TCheckBand Band;
  int Lines;          // its height in text lines; 0: the height of a button
  int Weight;         // its share of the height the fixed bands leave (the list 3, the detail 2); 0: fixed
  bool RightAligned;  // its controls stand at the right edge
};

struct TCheckRow {
  std::string_view Name;  // the model's name of the control, also the Qt object name
  TCheckKind Kind;
  TCheckBand Band;
  // Its fixed text; empty where the presenter gives it (TextsOf lists what it may show).
  std::string_view Text;
  // What a screen reader says for it; empty: the control's own text.
  std::string_view ReadName;
  int TabOrder;        // its place in the tab cycle; -1: takes no focus by Tab
  int Characters = 0;  // its width in average characters; 0: as wide as its text needs
  bool Stretches = false;        // takes the width its band leaves
  bool WideGapBefore = false;    // three characters before it, not one gap: the rules stand apart
  bool ClickTakesFocus = true;   // false: a click leaves the focus (and a field's caret) where it is
};

// The table, in the order of the bands and, within a band, from left to right.
std::span<const TCheckRow> CheckRows();
std::span<const TCheckBandRow> CheckBands();
const TCheckRow* FindCheckRow(std::string_view name);
// The tab stops in the order Tab visits them.
std::vector<std::string_view> CheckTabStops();
// The rows in the order a view makes its controls where the order of making is the tab order: the
// tab stops in the cycle's order, each after the labels the table puts before it (where a screen
// reader takes a field's name from the label made just before it), then the rest.
std::vector<const TCheckRow*> CheckCreationOrder();
// The control that has the focus when the window is first seen.
inline constexpr std::string_view kCheckFirstFocus = "fileList";

// The four rule fields, rule 1 from and to, rule 2 from and to (TCheckPresenter's index 0 to 3).
inline constexpr std::string_view kCheckRuleFields[] = {"rule1From", "rule1To", "rule2From", "rule2To"};
// The index of a rule field (0 to 3), or -1 for any other control.
int RuleFieldIndex(std::string_view name);

// Every text a control may show, whose width the window keeps for it: its own text, or the texts
// the presenter gives it (the open button's for every program, the toggle's two words, the
// foreign files' line with counts of five digits). Empty for the fields, the list, the detail and
// the progress and status lines.
std::vector<std::string> TextsOf(const TCheckRow& row);

// What a screen reader says for the control: ReadName, else its own text.
std::string_view CheckReadName(const TCheckRow& row);

// The dialogs' titles.
inline constexpr std::string_view kChooseFolderTitle = "Wybierz folder z plikami Tolmar";
inline constexpr std::string_view kChooseConvertedTitle = "Wskaż plik po konwersji";

// The list's columns' widths at the start, in average characters, in the order of TCheckColumn;
// each grows to its longest text, and never shows its title cut by the sort arrow.
inline constexpr int kCheckColumnCharacters[] = {22, 30, 10, 8, 12, 12, 10, 12, 30};
// Whether the column's texts stand at its right edge: its numbers, so that their digits line up.
bool ColumnIsRightAligned(std::size_t column);
// The room a column header keeps beside its title for the sort arrow, in average characters.
inline constexpr int kSortArrowCharacters = 6;

// The window's size at the start, in average characters by text lines of its font (within the
// screen, and never less than MinimumCheckClientSize).
inline constexpr int kCheckDefaultCharacters = 150;
inline constexpr int kCheckDefaultLines = 40;

// What the view measures in its font and on its device, in view pixels.
struct TCheckMeasures {
  int CharacterWidth = 0;   // the font's average character
  int LineHeight = 0;       // one line of text
  int ControlHeight = 0;    // what a button, a field and the date picker need to show a line whole
  int ButtonFrame = 0;      // what a button adds to its text's width to show it whole
  int LeastButtonWidth = 0;  // the toolkit's least width of a button with a text (the table keeps 50 dialog units at least)
  int DatePickerWidth = 0;  // what the picker needs to show the longest date whole, its button included
  // A text's width in the window's font.
  std::function<int(std::string_view)> TextWidth;
};

// The width a control needs to show each of its texts whole (its table width for a field).
int NeededWidth(const TCheckRow& row, const TCheckMeasures& measures);
// The start width of a column: its table width, or its title beside the sort arrow if wider.
int ColumnStartWidth(std::size_t column, const TCheckMeasures& measures);

// Where every control of the table goes in a client area of clientSize, in the order of
// CheckRows(); a client area below MinimumCheckClientSize is laid out as that size.
std::vector<TRect> PlaceCheckControls(TPixelSize clientSize, const TCheckMeasures& measures);
TRect CheckRectOf(const std::vector<TRect>& places, std::string_view name);
// The smallest client area in which every text of the table shows whole and the list and the
// detail keep their least lines; the window refuses to be made smaller.
TPixelSize MinimumCheckClientSize(const TCheckMeasures& measures);
// The client area at the start: kCheckDefaultCharacters by kCheckDefaultLines, at least the
// minimum, and within available (the screen's work area less the frame) where that allows.
TPixelSize DefaultCheckClientSize(const TCheckMeasures& measures, TPixelSize available);

// Where a key pressed anywhere in the check window goes, decided before any control sees it:
// F1 opens the guide once however long it is held (as in every window), Tab moves the focus, F5
// scans again (once while held), Enter opens the selected file in its program from the list,
// presses a focused button, and takes a rule field's text; Escape does nothing anywhere (the
// window has no cancel button, and closes only by its frame). focused: nullptr when no control of
// the window has the focus.
TKeyRoute RouteCheckKey(const TCheckRow* focused, const TKeyPress& key);

}  // namespace tolmar
