// The window's input as every view hands it over, and what the window makes of a key, a click, the
// focus and its place on the screen: decided here once, drawn by each view.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/model/form1_layout.h"

namespace tolmar {

// The keys whose meaning the window decides. Each view has one table from its toolkit's keys to
// these (ui/qt/input_table.cpp, ui/win32/input_table.cpp); every other key is Other.
enum class TKey {
  Other, Tab, Escape, Enter, Space, F1, F4, F5, Up, Down, Left, Right, PageUp, PageDown, Home, End, A, C, Insert
};

// The left mouse button pressed at Y (the control's own client pixels), with Shift held or not.
struct TPointerPress {
  int Y = 0;
  bool Shift = false;
};

struct TKeyPress {
  TKey Key = TKey::Other;
  bool Shift = false;
  bool Control = false;
  bool Alt = false;
  bool Repeat = false;  // the key held down: the system repeating it
};

// Where a key pressed anywhere in the window goes, decided before any control sees it.
enum class TKeyRoute {
  Control,      // the focused control's own handling: typing, Space on a button or the box, the picker's parts
  Navigate,     // the system moves the focus (Tab, Shift+Tab)
  PressButton,  // the focused button is pressed, as a click would press it
  Field,        // the rate field's rule: Escape puts back its last value, Enter takes its text
  Log,          // the log's key map (TLogViewState::Key)
  OpenCalendar, // the date picker's calendar drops down, as a click on its button drops it
  CloseCalendar,  // the date picker's open calendar closes, the date as it was when it opened
  OpenGuide,    // the user guide in the system's browser
  Rescan,       // the check window scans its paths again (F5)
  OpenRow,      // the check window opens the selected file in its program (Enter on the list)
  Nothing,      // nothing at all happens
};

// The keys every window gives the same meaning whatever has the focus: F1 opens the guide once
// however long it is held, Tab and Shift+Tab move the focus. nullopt for every other key.
std::optional<TKeyRoute> WindowWideRoute(const TKeyPress& key);

// The window has no default and no cancel button. Enter presses the focused button and nothing
// else; Escape belongs to the rate fields and does nothing anywhere else (it never closes,
// presses or destroys anything); F1 opens the guide once however long it is held. On the date
// picker F4 and Alt+Down open its calendar, as the system's own picker does on Windows, and
// Alt+Up does nothing (the date stays as it is). Other keys with Alt (but not AltGr, Ctrl+Alt)
// are the system's: Alt+F4 closes the window from the picker too.
// focused: the control with the focus (OwningControl), nullptr when none of them has it.
TKeyRoute RouteKey(const TControlRow* focused, const TKeyPress& key);

// Where a key pressed in the date picker's open calendar goes: Escape closes it and leaves the date
// as it was; every other key is the calendar's own (the arrows move in it, Enter picks a day).
TKeyRoute RouteCalendarKey(const TKeyPress& key);

// Whether a key with these characters types them into a field: printable characters, with neither
// Ctrl nor Alt held or with both (AltGr, which types the Polish letters). Editing keys and
// shortcuts give control characters or modifiers and keep their usual meaning.
bool TypesText(std::u16string_view characters, const TKeyPress& key);

// The control that a focused part belongs to: chain holds the names of the focused window and of
// its parents, innermost first (a date picker's edit part, say, has none of its own). The first
// that names a control other than a panel; nullptr when none does.
const TControlRow* OwningControl(const TResolvedLayout& layout, std::span<const std::string_view> chain);

// Which clicks the window takes: the file and convert buttons only while the working panel is
// shown, not even a message meant for them otherwise; the box always.
bool MayBePressed(const TControlRow& control, bool workPanelShown);

// Where a window of outerSize opens in an area of the screen (the work area; the whole screen
// where the system has none): in its middle, never above or left of it.
TRect CentredIn(const TRect& area, TPixelSize outerSize);

// What a screen reader says for a control: a rate field's own name, which says its rule and its
// side (the labels beside them, a note and "na", would not tell the four apart), the label beside
// the date picker as the window shows it, a button's or the box's own text, the log's name. Empty
// for the labels and panels, which are read as text; no two controls of a layout share a name.
// For each named field, NamingLabel gives the label beside it (views where the system takes a
// control's name from the label before it make that label first).
std::string AccessibleName(const TResolvedLayout& layout, const TControlRow& control);
const TControlRow* NamingLabel(const TResolvedLayout& layout, const TControlRow& control);

// The button that chooses the file a path label (TRole::SourcePath, DestinationPath) shows: btn_2
// the source, btn_3 the destination, as their handlers choose them. A screen reader gets the
// label's text, the chosen path or the placeholder, as that button's description.
std::string_view PathButton(TRole pathRole);
inline constexpr std::string_view kLogAccessibleName = "Dziennik konwersji";

}  // namespace tolmar
