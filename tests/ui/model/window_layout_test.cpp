// The window model's tables: every edition's window, its layout in 96-dpi pixels, its tab stops, its title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/model/application_title.h"
#include "ui/model/form1_layout.h"
#include "ui/model/window_editions.h"

namespace tolmar {
namespace {

// ASCII lower case is enough for the names tested here; the views hand in the system's own.
std::u16string AsciiLower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

TEST(WindowEditions, FollowTheEditionTable) {
  struct Case {
    std::string_view program;
    bool rules;
    TWindowLayoutKind layout;
    TPixelSize outer;
  };
  const Case cases[] = {
      {"purchase-convert", false, TWindowLayoutKind::Purchase, {399, 615}},
      {"purchase-convert-export", true, TWindowLayoutKind::Purchase, {429, 615}},
      {"transfer-convert", true, TWindowLayoutKind::Document, {458, 656}},
      {"sales-convert", true, TWindowLayoutKind::Document, {458, 656}},
      {"sales-convert-export", true, TWindowLayoutKind::Document, {458, 656}},
  };
  ASSERT_EQ(WindowEditions().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const TWindowEdition* window = FindWindowEdition(c.program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Profile, FindEdition(c.program)->Profile);
    EXPECT_EQ(window->HasRules, c.rules);
    EXPECT_EQ(FindEdition(c.program)->HasRules, c.rules);
    EXPECT_EQ(window->Layout, c.layout);
    const TResolvedLayout layout = LayoutOf(*window);
    EXPECT_EQ(layout.OuterSize, c.outer);
    EXPECT_EQ(layout.ClientSize + kOriginalFrame, c.outer);
    // The rows of fields come with the edition's rules, all four or none.
    for (std::string_view field : kRuleFieldNames) EXPECT_EQ(FindControl(layout, field) != nullptr, c.rules);
  }
  EXPECT_EQ(FindWindowEdition("sales"), nullptr);
}

TEST(WindowLayout, PathLabelsAndPlaceholdersByLayout) {
  const TResolvedLayout purchase = LayoutOf(*FindWindowEdition("purchase-convert"));
  const TResolvedLayout document = LayoutOf(*FindWindowEdition("sales-convert"));
  EXPECT_EQ(ControlWithRole(purchase, TRole::SourcePath)->Name, "lbl_1");
  EXPECT_EQ(ControlWithRole(purchase, TRole::DestinationPath)->Name, "lbl_2");
  EXPECT_EQ(ControlWithRole(purchase, TRole::Heading), nullptr);
  EXPECT_EQ(ControlWithRole(document, TRole::SourcePath)->Name, "lbl_5");
  EXPECT_EQ(ControlWithRole(document, TRole::DestinationPath)->Name, "lbl_6");
  EXPECT_EQ(ControlWithRole(document, TRole::Heading)->Name, "lbl_3");
  EXPECT_EQ(purchase.Placeholder, ".... WSKAŻ ...");
  EXPECT_EQ(document.Placeholder, "... WSKAŻ ...");
  EXPECT_FALSE(purchase.LogWraps);
  EXPECT_TRUE(document.LogWraps);
  // Panels first, so that a view builds them before what goes into them.
  EXPECT_EQ(purchase.Controls[0].Name, "pnl_1");
  EXPECT_EQ(purchase.Controls[1].Name, "pnl_2");
}

TEST(WindowLayout, ConvertButtonAndLogMoveUpWithoutTheRules) {
  const TResolvedLayout without = LayoutOf(*FindWindowEdition("purchase-convert"));
  const TResolvedLayout with = LayoutOf(*FindWindowEdition("purchase-convert-export"));
  const TControlRow* button = FindControl(without, "btn_1");
  const TControlRow* log = FindControl(without, "mmo_1");
  EXPECT_EQ((std::vector<int>{button->Left, button->Top, button->Width, button->Height}),
            (std::vector<int>{8, 112, 113, 25}));
  EXPECT_EQ((std::vector<int>{log->Left, log->Top, log->Width, log->Height}), (std::vector<int>{8, 160, 369, 305}));
  EXPECT_EQ(FindControl(with, "btn_1")->Top, 184);
  EXPECT_EQ(FindControl(with, "mmo_1")->Top, 224);
  EXPECT_EQ(FindControl(with, "pnl_2")->Width, 421);
  EXPECT_EQ(FindControl(without, "pnl_2")->Width, 391);
}

TEST(WindowLayout, TabStopsRunThroughTheTopPanelThenTheWorkingPanel) {
  const std::vector<std::string_view> withRules = {"chk_1", "btn_2", "btn_3", "dtp_1", "ed_1",
                                                   "ed_2",  "ed_3",  "ed_4",  "btn_1", "mmo_1"};
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const std::vector<std::string_view> expected =
        edition.HasRules ? withRules : std::vector<std::string_view>{"chk_1", "btn_2", "btn_3", "dtp_1", "btn_1", "mmo_1"};
    EXPECT_EQ(TabStops(LayoutOf(edition)), expected);
  }
}

TEST(ApplicationTitle, FromTheProgramFileName) {
  struct Case {
    const char* name;
    std::u16string_view file;
    std::u16string_view title;
  };
  const Case cases[] = {
      {"bare name", u"purchase-convert", u"purchase-convert"},
      {"from the first full stop on", u"Sales-Convert.Export.bin", u"Sales-convert"},
      {"first character kept, the rest lower", u"PURCHASE.EXE", u"Purchase"},
      {"the first character is kept as it is", u"purchase-convert.exe", u"purchase-convert"},
      {"nothing before the stop", u".hidden", u""},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplicationTitleOf(c.file, AsciiLower), c.title);
  }
}

}  // namespace
}  // namespace tolmar
