// The main window's two layouts as tables of controls, and what an edition makes of them.
#pragma once

#include <QSize>
#include <span>
#include <string_view>
#include <vector>

#include "engine/record_profile.h"

namespace tolmar {

enum class TWindowLayoutKind { Purchase, Document };

// What one program shows and hands the run.
struct TWindowEdition {
  TWindowLayoutKind Layout = TWindowLayoutKind::Document;
  bool HasRules = true;               // the two rows of rate identifier fields
  std::string_view StoredCaption;     // the caption the window is made with
  std::string_view CaptionSuffix;     // appended by FormCreate; empty where there is no such step
  std::string_view Heading;           // lbl_3 of the document layout
  const TRecordProfile* Profile = nullptr;
};

constexpr bool IsConsistentEdition(const TWindowEdition& e) {
  if (e.Profile == nullptr || e.StoredCaption.empty()) return false;
  // Fields and remapping come together: a run without fields has no rules to apply.
  if (e.HasRules != (e.Profile->ConvertedSteps.CountOf(ConversionStep::RemapItemRateIds) == 1)) return false;
  if (e.Layout == TWindowLayoutKind::Document) return e.HasRules && !e.Heading.empty();
  return e.Heading.empty();
}

enum class TControlKind { Panel, Label, WrappingLabel, CheckBox, Button, DatePicker, NumberField, Log };
enum class TPlace { Window, TopPanel, WorkPanel };
// Which variant of the purchase layout a row belongs to; the document layout has one variant.
enum class TVariant { Both, WithRules, WithoutRules };
// What the window does with a control beyond showing it.
enum class TRole { None, Heading, SourcePath, DestinationPath };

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
inline constexpr QSize kOriginalFrame{8, 34};

struct TResolvedLayout {
  std::vector<TControlRow> Controls;  // the edition's rows, panels first
  QSize OuterSize;
  QSize ClientSize;
  std::string_view Placeholder;
  bool LogWraps = false;
};

TResolvedLayout LayoutOf(const TWindowEdition& edition);

}  // namespace tolmar
