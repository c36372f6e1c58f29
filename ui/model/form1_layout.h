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

// The four rate identifier fields, rule 1 from the first two, rule 2 from the last two.
inline constexpr std::string_view kRuleFieldNames[] = {"ed_1", "ed_2", "ed_3", "ed_4"};

}  // namespace tolmar
