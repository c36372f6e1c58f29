// What the window makes of its input, decided once for both views: where a key goes, which keys
// type text, which control a focused part belongs to, which clicks count, where a window opens and
// what a screen reader says for each control.
#include "ui/model/window_input.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolmar {
namespace {

TKeyPress Press(TKey key, bool shift = false, bool control = false, bool alt = false, bool repeat = false) {
  return TKeyPress{key, shift, control, alt, repeat};
}

TEST(WindowInput, EveryKeyGoesWhereTheWindowSays) {
  const TResolvedLayout layout = LayoutOf(*FindWindowEdition("sales-convert-export"));
  using enum TKeyRoute;
  struct Case {
    const char* focused;  // "" for none of the controls
    TKeyPress key;
    TKeyRoute route;
  };
  const Case cases[] = {
      // Escape presses, closes and destroys nothing: it belongs to the rate fields alone.
      {"chk_1", Press(TKey::Escape), Nothing},
      {"btn_1", Press(TKey::Escape), Nothing},
      {"dtp_1", Press(TKey::Escape), Nothing},
      {"mmo_1", Press(TKey::Escape), Nothing},
      {"", Press(TKey::Escape), Nothing},
      {"ed_2", Press(TKey::Escape), Field},
      // Enter presses the focused button and nothing else: there is no default button.
      {"btn_1", Press(TKey::Enter), PressButton},
      {"btn_3", Press(TKey::Enter), PressButton},
      {"chk_1", Press(TKey::Enter), Nothing},
      {"dtp_1", Press(TKey::Enter), Nothing},
      {"mmo_1", Press(TKey::Enter), Nothing},
      {"", Press(TKey::Enter), Nothing},
      {"ed_1", Press(TKey::Enter), Field},
      // F1 opens the guide from anywhere, once however long it is held.
      {"ed_3", Press(TKey::F1), OpenGuide},
      {"", Press(TKey::F1), OpenGuide},
      {"mmo_1", Press(TKey::F1, false, false, false, true), Nothing},
      // Tab and Shift+Tab are the system's, the log included; Space is the control's own.
      {"mmo_1", Press(TKey::Tab), Navigate},
      {"ed_1", Press(TKey::Tab, true), Navigate},
      {"btn_2", Press(TKey::Space), Control},
      {"chk_1", Press(TKey::Space), Control},
      {"mmo_1", Press(TKey::Down), Log},
      {"mmo_1", Press(TKey::C, false, true), Log},
      {"dtp_1", Press(TKey::Left), Control},
      {"ed_4", Press(TKey::Other), Control},
      // The picker's calendar opens from the keyboard as the system's picker opens it; Alt+Up
      // leaves the date alone; the picker's own keys change it part by part.
      {"dtp_1", Press(TKey::F4), OpenCalendar},
      {"dtp_1", Press(TKey::Down, false, false, true), OpenCalendar},
      {"dtp_1", Press(TKey::Up, false, false, true), Nothing},
      {"dtp_1", Press(TKey::Down), Control},
      {"dtp_1", Press(TKey::Up), Control},
      // Elsewhere F4 and Alt+Down are the control's; Alt+F4 is the system's everywhere, and so
      // are the other keys with Alt (AltGr, Ctrl+Alt, types).
      {"ed_1", Press(TKey::F4), Control},
      {"btn_1", Press(TKey::Down, false, false, true), Control},
      {"dtp_1", Press(TKey::F4, false, false, true), Control},
      {"dtp_1", Press(TKey::F4, false, true), Control},
      {"btn_1", Press(TKey::Enter, false, false, true), Control},
      {"ed_2", Press(TKey::Other, false, true, true), Control},
      {"", Press(TKey::Down, false, false, true), Control},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focused) + " key " + std::to_string(static_cast<int>(c.key.Key)));
    const TControlRow* focused = FindControl(layout, c.focused);
    EXPECT_EQ(RouteKey(focused, c.key), c.route);
  }
}

TEST(WindowInput, EscapeClosesThePickersCalendarAndItsOtherKeysAreItsOwn) {
  EXPECT_EQ(RouteCalendarKey(TKeyPress{TKey::Escape}), TKeyRoute::CloseCalendar);
  for (const TKey key : {TKey::Enter, TKey::Left, TKey::Down, TKey::PageUp, TKey::Space, TKey::Other}) {
    SCOPED_TRACE(static_cast<int>(key));
    EXPECT_EQ(RouteCalendarKey(TKeyPress{key}), TKeyRoute::Control);
  }
}

TEST(WindowInput, OnlyPrintableCharactersWithoutCtrlOrAltTypeText) {
  struct Case {
    const char* name;
    std::u16string characters;
    TKeyPress key;
    bool types;
  };
  const Case cases[] = {
      {"a digit", u"7", Press(TKey::Other), true},
      {"a letter with Shift", u"X", Press(TKey::Other, true), true},
      {"a comma", u",", Press(TKey::Other), true},
      {"AltGr's Polish letter (Ctrl and Alt)", u"ą", Press(TKey::Other, false, true, true), true},
      {"Backspace", u"\b", Press(TKey::Other), false},
      {"Ctrl+V's control character", u"\x16", Press(TKey::Other, false, true), false},
      {"a letter with Ctrl", u"v", Press(TKey::Other, false, true), false},
      {"a letter with Alt", u"v", Press(TKey::Other, false, false, true), false},
      {"Delete", u"\x7F", Press(TKey::Other), false},
      {"no characters", u"", Press(TKey::Left), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypesText(c.characters, c.key), c.types);
  }
}

TEST(WindowInput, APartOfAControlCountsAsTheControlAndPanelsAsNone) {
  const TResolvedLayout layout = LayoutOf(*FindWindowEdition("transfer-convert"));
  struct Case {
    std::vector<std::string_view> chain;
    const char* control;
  };
  const Case cases[] = {
      {{"dtp_1"}, "dtp_1"},
      {{"", "dtp_1", "pnl_2"}, "dtp_1"},  // the picker's edit part has no name of its own
      {{"qt_spinbox_lineedit", "dtp_1", "pnl_2", "Form1"}, "dtp_1"},
      {{"pnl_2"}, ""},
      {{"", "pnl_1"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    const TControlRow* control = OwningControl(layout, c.chain);
    EXPECT_EQ(control ? control->Name : std::string_view(), c.control);
  }
}

TEST(WindowInput, TheWorkingPanelsButtonsArePressedOnlyWhileItIsShown) {
  const TResolvedLayout layout = LayoutOf(*FindWindowEdition("purchase-convert"));
  for (const TControlRow& row : layout.Controls) {
    SCOPED_TRACE(std::string(row.Name));
    const bool clickable = row.Kind == TControlKind::Button || row.Kind == TControlKind::CheckBox;
    EXPECT_EQ(MayBePressed(row, true), clickable);
    EXPECT_EQ(MayBePressed(row, false), row.Name == "chk_1");
  }
}

TEST(WindowInput, AWindowOpensInTheMiddleOfTheAreaAndNeverAboveOrLeftOfIt) {
  struct Case {
    const char* name;
    TRect area;
    TPixelSize size;
    TRect place;
  };
  const Case cases[] = {
      {"a screen", {0, 0, 1024, 768}, {458, 656}, {283, 56, 458, 656}},
      {"a work area below a task bar at the top", {0, 40, 1024, 728}, {429, 615}, {297, 96, 429, 615}},
      {"a window larger than the area", {0, 0, 400, 300}, {458, 656}, {0, 0, 458, 656}},
      {"a second screen left of the first", {-1280, 0, 1280, 1024}, {399, 615}, {-840, 204, 399, 615}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentredIn(c.area, c.size), c.place);
  }
}

TEST(WindowInput, EveryFieldThePickerTheLogAndEveryButtonHaveTheNameAScreenReaderSays) {
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const TResolvedLayout layout = LayoutOf(edition);
    for (const TControlRow& row : layout.Controls) {
      SCOPED_TRACE(std::string(row.Name));
      const std::string name = AccessibleName(layout, row);
      switch (row.Kind) {
        case TControlKind::Button:
        case TControlKind::CheckBox:
          EXPECT_EQ(name, row.Text);
          break;
        case TControlKind::Log:
          EXPECT_EQ(name, kLogAccessibleName);
          break;
        case TControlKind::DatePicker:
          ASSERT_NE(NamingLabel(layout, row), nullptr);
          EXPECT_EQ(name, NamingLabel(layout, row)->Text);
          break;
        case TControlKind::NumberField:
          ASSERT_NE(NamingLabel(layout, row), nullptr);
          EXPECT_NE(name, NamingLabel(layout, row)->Text) << "the note or the \"na\" beside it tells no rule or side";
          break;
        default:
          EXPECT_EQ(name, "") << "read as text, not named";
      }
    }
    EXPECT_EQ(AccessibleName(layout, *FindControl(layout, "dtp_1")), "Do dziś od:");
    // No two controls are read alike.
    std::map<std::string, std::string_view> named;
    for (const TControlRow& row : layout.Controls) {
      const std::string name = AccessibleName(layout, row);
      if (name.empty()) continue;
      const auto [same, added] = named.emplace(name, row.Name);
      EXPECT_TRUE(added) << row.Name << " and " << same->second << " are both read as: " << name;
    }
    if (!edition.HasRules) continue;
    // Each rate field says its rule and its side.
    const std::vector<std::string> expected{"Reguła 1: zamień identyfikator stawki VAT", "Reguła 1: na identyfikator",
                                            "Reguła 2: zamień identyfikator stawki VAT", "Reguła 2: na identyfikator"};
    std::vector<std::string> names;
    for (std::string_view field : kRuleFieldNames) names.push_back(AccessibleName(layout, *FindControl(layout, field)));
    EXPECT_EQ(names, expected);
  }
}

TEST(WindowInput, EachPathLabelIsChosenByItsFileButton) {
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const TResolvedLayout layout = LayoutOf(edition);
    for (const TRole role : {TRole::SourcePath, TRole::DestinationPath}) {
      const TControlRow* button = FindControl(layout, PathButton(role));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->Kind, TControlKind::Button);
    }
  }
  EXPECT_EQ(PathButton(TRole::SourcePath), "btn_2");
  EXPECT_EQ(PathButton(TRole::DestinationPath), "btn_3");
}

}  // namespace
}  // namespace tolmar
