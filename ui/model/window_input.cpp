// What a key, a click and the focus do in the window, and where it opens.
#include "ui/model/window_input.h"

#include <algorithm>
#include <cassert>

namespace tolmar {

// RouteKey asks this first, so F1 and Tab never come to its tests of the focused control.
// Modifiers are not looked at. Holding F1 gives OpenGuide for the first press and Nothing for each
// repeat.
std::optional<TKeyRoute> WindowWideRoute(const TKeyPress& key) {
  if (key.Key == TKey::F1) return key.Repeat ? TKeyRoute::Nothing : TKeyRoute::OpenGuide;
  if (key.Key == TKey::Tab) return TKeyRoute::Navigate;
  return std::nullopt;
}

TKeyRoute RouteKey(const TControlRow* focused, const TKeyPress& key) {
  if (const std::optional<TKeyRoute> route = WindowWideRoute(key)) return *route;
  const bool picker = focused != nullptr && focused->Kind == TControlKind::DatePicker;
  // Control is ruled out because AltGr arrives as Ctrl+Alt and must go on to the ordinary tests
  // below. On the picker, Alt+Shift+Down goes to the control and only plain Alt+Down opens the
  // calendar.
  if (key.Alt && !key.Control) {
    if (!picker || key.Shift) return TKeyRoute::Control;
    if (key.Key == TKey::Down) return TKeyRoute::OpenCalendar;
    return key.Key == TKey::Up ? TKeyRoute::Nothing : TKeyRoute::Control;
  }
  if (picker && key.Key == TKey::F4 && !key.Shift && !key.Control) return TKeyRoute::OpenCalendar;
  // Everything after this line reads focused->Kind, so the case of no focus has to end here.
  if (focused == nullptr) return key.Key == TKey::Escape || key.Key == TKey::Enter ? TKeyRoute::Nothing : TKeyRoute::Control;
  const TControlKind kind = focused->Kind;
  if (key.Key == TKey::Enter) {
    if (kind == TControlKind::Button) return TKeyRoute::PressButton;
    return kind == TControlKind::NumberField ? TKeyRoute::Field : TKeyRoute::Nothing;
  }
  if (key.Key == TKey::Escape) return kind == TControlKind::NumberField ? TKeyRoute::Field : TKeyRoute::Nothing;
  return kind == TControlKind::Log ? TKeyRoute::Log : TKeyRoute::Control;
}

TKeyRoute RouteCalendarKey(const TKeyPress& key) {
  return key.Key == TKey::Escape ? TKeyRoute::CloseCalendar : TKeyRoute::Control;
}

bool TypesText(std::u16string_view characters, const TKeyPress& key) {
  // Control and Alt being equal means neither or both are held; one alone is a shortcut and types
  // nothing.
  if (characters.empty() || key.Control != key.Alt) return false;
  // One control character refuses the whole string: "\r" (0x0D) lies below the space and fails,
  // while U+0105 passes.
  return std::ranges::all_of(characters, [](char16_t c) { return c >= u' ' && c != u'\x7F'; });
}

const TControlRow* OwningControl(const TResolvedLayout& layout, std::span<const std::string_view> chain) {
  for (std::string_view name : chain) {
    const TControlRow* row = FindControl(layout, name);
    // A panel does not end the search; the loop goes on to the next parent in the chain.
    if (row != nullptr && row->Kind != TControlKind::Panel) return row;
  }
  return nullptr;
}

bool MayBePressed(const TControlRow& control, bool workPanelShown) {
  if (control.Kind == TControlKind::CheckBox) return true;
  return control.Kind == TControlKind::Button && control.Place == TPlace::WorkPanel && workPanelShown;
}

TRect CentredIn(const TRect& area, TPixelSize outerSize) {
  // With an area 1920 wide, a window of 1000 starts 460 from its left edge. One of 2000 would give
  // -40, which max turns into 0, so it runs over on the right and its title stays in reach.
  return TRect{area.Left + std::max(0, (area.Width - outerSize.Width) / 2),
               area.Top + std::max(0, (area.Height - outerSize.Height) / 2), outerSize.Width, outerSize.Height};
}

const TControlRow* NamingLabel(const TResolvedLayout& layout, const TControlRow& control) {
  return control.NamedBy.empty() ? nullptr : FindControl(layout, control.NamedBy);
}

std::string AccessibleName(const TResolvedLayout& layout, const TControlRow& control) {
  switch (control.Kind) {
    case TControlKind::Button:
    case TControlKind::CheckBox:
      return std::string(control.Text);
    case TControlKind::Log:
      return std::string(kLogAccessibleName);
    case TControlKind::DatePicker:
    case TControlKind::NumberField: {
      if (!control.SpokenName.empty()) return std::string(control.SpokenName);
      const TControlRow* label = NamingLabel(layout, control);
      return label != nullptr ? std::string(label->Text) : std::string();
    }
    default:
      return {};
  }
}

std::string_view PathButton(TRole pathRole) {
  // The caller must pass one of the two path roles, since the choice below tests for SourcePath
  // only.
  assert((pathRole == TRole::SourcePath || pathRole == TRole::DestinationPath) && "only the path labels have a button");
  return pathRole == TRole::SourcePath ? "btn_2" : "btn_3";
}

}  // namespace tolmar
