// The main window's two layouts as tables of controls in 96-dpi pixels, and what an edition makes of them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "ui/model/window_editions.h"

namespace tolmar {

enum class TControlKind { Panel, Label, WrappingLabel, CheckBox, Button, DatePicker, NumberField, Log };
enum class TPlace { Window, TopPanel, WorkPanel };
// Which variant of the purchase layout a row belongs to; the document layout has one variant.
enum class TVariant { Both, WithRules, WithoutRules };
// What the window does with a control beyond showing it.
enum class TRole { None, Heading, SourcePath, DestinationPath };

struct TPixelSize {
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(TPixelSize, TPixelSize) = default;
  friend constexpr TPixelSize operator-(TPixelSize a, TPixelSize b) { return {a.Width - b.Width, a.Height - b.Height}; }
  friend constexpr TPixelSize operator+(TPixelSize a, TPixelSize b) { return {a.Width + b.Width, a.Height + b.Height}; }
};

// One control: position and size in 96-dpi pixels inside its panel's client area (labels take
// the size of their text; the numbers are that size in the original font), its text (a number
// field's initial value), its place in the tab order of its panel (-1: takes no focus).
struct TControlRow {
  std::string_view Name;
  TControlKind Kind;
  TPlace Place;
  int Left, Top, Width, Height;
  std::string_view Text;
  int TabOrder;
  TVariant Variant = TVariant::Both;
  TRole Role = TRole::None;
  // The label beside a field that names it to a screen reader; empty: the control names itself.
  std::string_view NamedBy = {};
  // The name a screen reader says for a field whose label beside it does not tell it from another
  // (a rate field's note or "na"); empty: the label's text.
  std::string_view SpokenName = {};
};

inline constexpr std::string_view kPurchasePlaceholder = ".... WSKAŻ ...";
inline constexpr std::string_view kDocumentPlaceholder = "... WSKAŻ ...";

// The outer sizes were taken from a window with 4-pixel borders and a 26-pixel caption bar;
// the client area, which the panels fill, is the outer size less this frame.
inline constexpr TPixelSize kOriginalFrame{8, 34};

struct TResolvedLayout {
  std::vector<TControlRow> Controls;  // the edition's rows, panels first
  TPixelSize OuterSize;
  TPixelSize ClientSize;
  std::string_view Placeholder;
  bool LogWraps = false;
};

TResolvedLayout LayoutOf(const TWindowEdition& edition);

// The row of the control called name; nullptr when the layout has no such control.
const TControlRow* FindControl(const TResolvedLayout& layout, std::string_view name);
// The row of the one control with this role (Heading, SourcePath, DestinationPath); nullptr if none.
const TControlRow* ControlWithRole(const TResolvedLayout& layout, TRole role);

// The controls that take the focus by Tab, in the order Tab visits them: the panels in their
// order, and within each panel its controls in theirs.
std::vector<std::string_view> TabStops(const TResolvedLayout& layout);

// The order in which a view makes the controls where the system takes the tab order from the
// order of making (Win32: the order of a parent's children): the panels, then the tab stops in
// tab order, each right after the label that names it (the system reads a field's name from the
// label before it), then the other controls that take no focus, in the table's order.
std::vector<const TControlRow*> CreationOrder(const TResolvedLayout& layout);

// The control that has the focus when the window is first seen: the first of the tab order.
std::string_view FirstFocus(const TResolvedLayout& layout);

// Whether a control is shown when the window opens: everything but the working panel, which
// waits for chk_1.
bool ShownAtStart(const TControlRow& row);

// The number a view gives a control (the Win32 control id): kFirstControlId on, by the control's
// row in the resolved layout. The keys of the system's dialog handling send numbers below it
// (Enter IDOK 1, Escape IDCANCEL 2, up to IDCONTINUE 11), so no key is ever taken for a control.
inline constexpr int kFirstControlId = 100;
int ControlId(const TResolvedLayout& layout, std::string_view name);  // -1: no such control
const TControlRow* ControlById(const TResolvedLayout& layout, int id);  // nullptr: none

// Lengths of the tables (96 dots per inch) in a view's pixels. A view whose system scales by its
// font size (Win32) gives its dots per inch; the result is rounded as the system's MulDiv rounds.
struct TScale {
  int Dpi = 96;
  int operator()(int length) const;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The two panels in a client area of clientSize (view pixels): pnl_1 at the top at its table
// height, pnl_2 below it taking the rest, both as wide as the client area. The controls inside
// keep their places and sizes.
struct TPanelRects {
  TRect Top;
  TRect Work;
};
TPanelRects PanelRects(const TResolvedLayout& layout, TPixelSize clientSize, TScale scale);

// Where a control sits in its panel, in view pixels, given the size its text needs in the font
// and on the device that draw it (textSize; for the wrapping label, its lines at its width).
// A label is as wide as its text, never narrower, so that no glyph of its own is cut: a path
// label grows to the right with a long path, and only the window's edge cuts it. A label is never
// lower than its text; the check box is never narrower than its box and text; every other
// control keeps the table's size.
TRect ControlRect(const TControlRow& row, TScale scale, TPixelSize textSize = {});

// The four rate identifier fields, rule 1 from the first two, rule 2 from the last two.
inline constexpr std::string_view kRuleFieldNames[] = {"ed_1", "ed_2", "ed_3", "ed_4"};

}  // namespace tolmar
