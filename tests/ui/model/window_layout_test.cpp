// The window model's tables: every edition's window, its layout in 96-dpi pixels, its tab stops, its title.
#include <gtest/gtest.h>

#include <algorithm>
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
  // Characters outside A to Z pass through unchanged, so an accented capital would stay a capital.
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
  // Ties the table to the cases: an edition added to the window table fails here until it gets a
  // row above. The assertion stops the test before single editions are looked at.
  ASSERT_EQ(WindowEditions().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const TWindowEdition* window = FindWindowEdition(c.program);
    ASSERT_NE(window, nullptr);
    // The program name is the key into two tables, the editions and their windows. Profile and
    // rules must agree between them, or a window would offer fields that its edition does not
    // have.
    EXPECT_EQ(window->Profile, FindEdition(c.program)->Profile);
    EXPECT_EQ(window->HasRules, c.rules);
    EXPECT_EQ(FindEdition(c.program)->HasRules, c.rules);
    EXPECT_EQ(window->Layout, c.layout);
    const TResolvedLayout layout = LayoutOf(*window);
    EXPECT_EQ(layout.OuterSize, c.outer);
    // The client area and the frame must add up to the outer size in both directions, so none of
    // the three can change alone.
    EXPECT_EQ(layout.ClientSize + kOriginalFrame, c.outer);
    // The rows of fields come with the edition's rules, all four or none.
    for (std::string_view field : kRuleFieldNames) EXPECT_EQ(FindControl(layout, field) != nullptr, c.rules);
  }
  // The lookup wants the whole name: "sales" begins two of the programs and still finds nothing.
  EXPECT_EQ(FindWindowEdition("sales"), nullptr);
}

TEST(WindowLayout, PathLabelsAndPlaceholdersByLayout) {
  const TResolvedLayout purchase = LayoutOf(*FindWindowEdition("purchase-convert"));
  const TResolvedLayout document = LayoutOf(*FindWindowEdition("sales-convert"));
  EXPECT_EQ(ControlWithRole(purchase, TRole::SourcePath)->Name, "lbl_1");
  EXPECT_EQ(ControlWithRole(purchase, TRole::DestinationPath)->Name, "lbl_2");
  // A role that a layout lacks gives null, so code that serves both layouts has to test the result
  // before using it.
  EXPECT_EQ(ControlWithRole(purchase, TRole::Heading), nullptr);
  EXPECT_EQ(ControlWithRole(document, TRole::SourcePath)->Name, "lbl_5");
  EXPECT_EQ(ControlWithRole(document, TRole::DestinationPath)->Name, "lbl_6");
  EXPECT_EQ(ControlWithRole(document, TRole::Heading)->Name, "lbl_3");
  // The two placeholders differ only in their dots, four before the word here and three in the
  // document layout, so a text compared with the other layout's placeholder would not match.
  EXPECT_EQ(purchase.Placeholder, ".... WSKAŻ ...");
  EXPECT_EQ(document.Placeholder, "... WSKAŻ ...");
  EXPECT_FALSE(purchase.LogWraps);
  EXPECT_TRUE(document.LogWraps);
  // Panels first, so that a view builds them before what goes into them.
  EXPECT_EQ(purchase.Controls[0].Name, "pnl_1");
  EXPECT_EQ(purchase.Controls[1].Name, "pnl_2");
}

// The two controls do not move by the same amount: the button goes from 184 to 112, which is 72
// up, and the log from 224 to 160, which is 64 up. One common offset could not produce both
// positions.
TEST(WindowLayout, ConvertButtonAndLogMoveUpWithoutTheRules) {
  const TResolvedLayout without = LayoutOf(*FindWindowEdition("purchase-convert"));
  const TResolvedLayout with = LayoutOf(*FindWindowEdition("purchase-convert-export"));
  const TControlRow* button = FindControl(without, "btn_1");
  const TControlRow* log = FindControl(without, "mmo_1");
  // The four numbers are compared as one vector, so a failure prints the whole rectangle and not
  // just the first side that differs.
  EXPECT_EQ((std::vector<int>{button->Left, button->Top, button->Width, button->Height}),
            (std::vector<int>{8, 112, 113, 25}));
  EXPECT_EQ((std::vector<int>{log->Left, log->Top, log->Width, log->Height}), (std::vector<int>{8, 160, 369, 305}));
  EXPECT_EQ(FindControl(with, "btn_1")->Top, 184);
  EXPECT_EQ(FindControl(with, "mmo_1")->Top, 224);
  // The working panel is 30 wider with the rules, 421 against 391, which matches the outer widths
  // of 429 and 399.
  EXPECT_EQ(FindControl(with, "pnl_2")->Width, 421);
  EXPECT_EQ(FindControl(without, "pnl_2")->Width, 391);
}

TEST(WindowLayout, TabStopsRunThroughTheTopPanelThenTheWorkingPanel) {
  const std::vector<std::string_view> withRules = {"chk_1", "btn_2", "btn_3", "dtp_1", "ed_1",
                                                   "ed_2",  "ed_3",  "ed_4",  "btn_1", "mmo_1"};
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    // Without the rules only the four fields drop out, so the convert button follows the date
    // picker directly and the rest keeps its order.
    const std::vector<std::string_view> expected =
        edition.HasRules ? withRules : std::vector<std::string_view>{"chk_1", "btn_2", "btn_3", "dtp_1", "btn_1", "mmo_1"};
    EXPECT_EQ(TabStops(LayoutOf(edition)), expected);
  }
}

// A naming label comes directly before the control it names: in "sales-convert" lbl_1 precedes
// dtp_1 and lbl_9 precedes ed_1. Labels that name nothing have no place in the tab order and go to
// the end.
TEST(WindowLayout, CreationOrderIsPanelsThenTabOrderEachAfterItsNamingLabelThenTheRest) {
  struct Case {
    const char* program;
    std::vector<std::string_view> order;
  };
  const Case cases[] = {
      {"purchase-convert",
       {"pnl_1", "pnl_2", "chk_1", "btn_2", "btn_3", "lbl_3", "dtp_1", "btn_1", "mmo_1", "lbl_4", "lbl_5", "lbl_1",
        "lbl_2"}},
      {"sales-convert",
       {"pnl_1", "pnl_2", "chk_1", "btn_2", "btn_3", "lbl_1", "dtp_1", "lbl_9", "ed_1", "lbl_7", "ed_2", "lbl_10",
        "ed_3", "lbl_8", "ed_4", "btn_1", "mmo_1", "lbl_3", "lbl_4", "lbl_5", "lbl_6", "lbl_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const TResolvedLayout layout = LayoutOf(*FindWindowEdition(c.program));
    std::vector<std::string_view> names;
    for (const TControlRow* row : CreationOrder(layout)) names.push_back(row->Name);
    EXPECT_EQ(names, c.order);
    // The expected list could itself lack a control, so its length is also held against the table.
    EXPECT_EQ(names.size(), layout.Controls.size()) << "every control made once";
  }
}

TEST(WindowLayout, StartFocusHeadingAndStartVisibility) {
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const TResolvedLayout layout = LayoutOf(edition);
    // The focus has to start outside pnl_2, because that panel is hidden at first and nothing on a
    // hidden panel can take the focus.
    EXPECT_EQ(FirstFocus(layout), "chk_1");
    // The answer is about the control's own state, not its panel's: btn_1 counts as shown although
    // it cannot be seen until pnl_2 is.
    for (const TControlRow& row : layout.Controls) EXPECT_EQ(ShownAtStart(row), row.Name != "pnl_2") << row.Name;
    const TControlRow* heading = ControlWithRole(layout, TRole::Heading);
    if (heading != nullptr) {
      EXPECT_EQ(heading->Text, edition.Heading);
    }
    // Also catches a document layout whose heading is missing, which the null test above passes
    // over silently.
    EXPECT_EQ(heading != nullptr, edition.Layout == TWindowLayoutKind::Document);
  }
}

// The system's dialog handling sends Enter as IDOK (1) and Escape as IDCANCEL (2), and its other
// keys up to IDCONTINUE (11): no control may carry such a number, or a key would press it.
TEST(WindowLayout, ControlIdsAreUniqueAndAboveEveryDialogKey) {
  for (const TWindowEdition& edition : WindowEditions()) {
    SCOPED_TRACE(edition.ProgramName);
    const TResolvedLayout layout = LayoutOf(edition);
    std::vector<int> ids;
    for (const TControlRow& row : layout.Controls) {
      const int id = ControlId(layout, row.Name);
      EXPECT_GT(id, 11) << row.Name;
      // Compares addresses: the lookup must return the row inside this layout, not an equal copy.
      EXPECT_EQ(ControlById(layout, id), &row);
      // The count is taken before the id is added, so it covers the earlier rows alone and must be
      // zero.
      EXPECT_EQ(std::ranges::count(ids, id), 0) << row.Name;
      ids.push_back(id);
    }
    // A name that is not a row of the layout gives -1, which must not be used as a control's
    // number.
    EXPECT_EQ(ControlId(layout, "od_1"), -1);
    for (const int key : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(ControlById(layout, key), nullptr);
  }
}

// The working panel gets what the top panel leaves instead of scaling its own height. At 144 dots
// per inch the top is 122 and the rest 933 - 122 = 811; scaling 541 by 1.5 would round to 812 and
// reach one pixel past the client area.
TEST(WindowLayout, PanelsFillTheClientAreaAtAnySizeAndScale) {
  struct Case {
    const char* name;
    int dpi;
    TPixelSize client;
    TRect top;
    TRect work;
  };
  const Case cases[] = {
      {"the table's own size", 96, {450, 622}, {0, 0, 450, 81}, {0, 81, 450, 541}},
      {"larger", 96, {700, 800}, {0, 0, 700, 81}, {0, 81, 700, 719}},
      {"at 144 dots per inch (81 * 1.5 rounds up)", 144, {675, 933}, {0, 0, 675, 122}, {0, 122, 675, 811}},
      {"lower than the top panel: no negative height", 96, {300, 50}, {0, 0, 300, 50}, {0, 50, 300, 0}},
  };
  const TResolvedLayout layout = LayoutOf(*FindWindowEdition("transfer-convert"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPanelRects panels = PanelRects(layout, c.client, TScale{c.dpi});
    EXPECT_EQ(panels.Top, c.top);
    EXPECT_EQ(panels.Work, c.work);
  }
}

TEST(WindowLayout, ControlRectsAtTheirScaleAndLabelsAsWideAsTheirText) {
  const TResolvedLayout layout = LayoutOf(*FindWindowEdition("purchase-convert-export"));
  struct Case {
    const char* control;
    int dpi;
    // The measured size of the text in pixels. It stays zero for the button, whose rectangle is
    // the table's one scaled.
    TPixelSize text;
    TRect rect;
  };
  const Case cases[] = {
      {"btn_1", 96, {}, {8, 184, 113, 25}},
      {"btn_1", 120, {}, {10, 230, 141, 31}},  // 113 * 1.25 = 141.25, 25 * 1.25 = 31.25
      {"lbl_9", 96, {283, 13}, {120, 112, 283, 13}},     // a wider font: the label grows
      {"lbl_9", 96, {270, 15}, {120, 112, 270, 15}},     // narrower and taller: as its text
      {"lbl_1", 96, {900, 13}, {88, 24, 900, 13}},       // a long path: cut only by the window
      {"lbl_4", 96, {300, 52}, {8, 8, 359, 52}},         // the wrapping label keeps its width
      {"chk_1", 96, {280, 13}, {8, 80, 305, 17}},        // the check box never narrower than the table
      {"chk_1", 96, {330, 13}, {8, 80, 330, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " at " + std::to_string(c.dpi));
    // Three rules meet here. A plain label takes the size of its text, the wrapping label keeps
    // its width of 359 and takes the text's height, and the check box takes the larger width but
    // keeps its height of 17 beside text 13 high.
    EXPECT_EQ(ControlRect(*FindControl(layout, c.control), TScale{c.dpi}, c.text), c.rect);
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
    // The lower-casing is handed in, so the title code needs no system call. For
    // "Sales-Convert.Export.bin" the cut at the first full stop leaves "Sales-Convert"; the S is
    // kept and the rest lowered.
    EXPECT_EQ(ApplicationTitleOf(c.file, AsciiLower), c.title);
  }
}

}  // namespace
}  // namespace tolmar
