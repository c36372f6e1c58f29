// The substitute font's fit, with a fake face whose widths are a fixed share of "MS Sans Serif"'s.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/model/window_editions.h"
#include "ui/model/window_font.h"

namespace tolmar {
namespace {

// Even widths, so that 144 dots per inch scales every one exactly.
const std::vector<TFixedLabel> kLabels = {{"na", 12}, {"Do dziś od:", 54}, {"(poprzednio druga)", 266}};

// A face that draws each text at its share of the table width, scaled as the fit asks, at the
// density of scale; a text not among the labels has no width.
struct TFakeFace {
  // The keys are views, so their texts must outlive the face. Each label needs an entry, because
  // Share.at throws std::out_of_range for a missing one.
  std::map<std::string_view, double> Share;
  TScale Scale;
  // A pointer, so that the const call operator can count and copies of a face add to one counter;
  // null counts nothing.
  int* Calls = nullptr;

  // For example, a label 54 wide at share 1.1, Size 100 and Stretch 90 measures 54 * 1.1 * 0.9 =
  // 53.46 at 96 dots per inch and 80.19 at 144.
  double operator()(std::string_view text, TFontFit fit) const {
    if (Calls) ++*Calls;
    for (const TFixedLabel& label : kLabels)
      if (label.Text == text)
        return label.Width * Share.at(text) * fit.Size / 100.0 * fit.Stretch / 100.0 * Scale.Dpi / 96.0;
    return 0;
  }
};

// With one share for all labels the expected percentage is 100 divided by the share, rounded down:
// 1.1 gives 90, 0.75 gives 133 and 1.3 gives 76.
TFakeFace Uniform(double share, TScale scale = {}) {
  TFakeFace face{.Scale = scale};
  for (const TFixedLabel& label : kLabels) face.Share[label.Text] = share;
  return face;
}

// Divides each drawn width by the label's own width at the face's density, so 1.0 is an exact fit
// and anything above it runs over.
double WidestShare(const TFakeFace& face, TFontFit fit) {
  double widest = 0;
  for (const TFixedLabel& label : kLabels)
    widest = std::max(widest, face(label.Text, fit) / face.Scale(label.Width));
  return widest;
}

TEST(WindowFont, ASubstituteIsFittedSoThatNoLabelRunsOverAndOneStepMoreWould) {
  struct Case {
    const char* name;
    TFakeFace face;
    TFontAdjustment adjustment;
    TFontFit expected;  // worked out by hand from the shares: the widest share times the percentage
  };
  // The widest share belongs to the middle label, which is not the longest either. Fitting by the
  // first label alone would give 111 %, by the last 100 %.
  TFakeFace mixed = Uniform(1.0);
  mixed.Share["Do dziś od:"] = 1.04;  // 1.04 * 96 % = 0.998; 97 % = 1.009
  mixed.Share["na"] = 0.9;
  const Case cases[] = {
      {"10 % too wide, stretched: 1.1 * 90 % = 0.99", Uniform(1.1), TFontAdjustment::Stretch, {.Stretch = 90}},
      {"10 % too wide, made smaller", Uniform(1.1), TFontAdjustment::Size, {.Size = 90}},
      {"a quarter too narrow, widened: 0.75 * 133 % = 0.9975", Uniform(0.75), TFontAdjustment::Stretch, {.Stretch = 133}},
      {"exact widths, left as it is", Uniform(1.0), TFontAdjustment::Stretch, {}},
      {"the widest share decides", mixed, TFontAdjustment::Stretch, {.Stretch = 96}},
      {"wider than half of it can mend: the narrowest tried", Uniform(2.5), TFontAdjustment::Stretch, {.Stretch = 50}},
      {"narrower than twice can mend: the widest tried", Uniform(0.3), TFontAdjustment::Size, {.Size = 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFontFit fit = FitWindowFont("Liberation Sans", kLabels, {}, c.adjustment, c.face);
    // Both percentages are compared, so a fit by Stretch must leave Size alone, and the other way
    // round.
    EXPECT_EQ(fit.Size, c.expected.Size);
    EXPECT_EQ(fit.Stretch, c.expected.Stretch);
    // The checks below cannot hold at the ends of the range: share 2.5 at 50 % is still 1.25, and
    // share 0.3 at 201 % is only 0.603.
    if (fit.Size == 50 || fit.Stretch == 50 || fit.Size == 200 || fit.Stretch == 200) continue;
    EXPECT_LE(WidestShare(c.face, fit), 1.0);
    const TFontFit further = c.adjustment == TFontAdjustment::Stretch ? TFontFit{.Stretch = fit.Stretch + 1}
                                                                      : TFontFit{.Size = fit.Size + 1};
    EXPECT_GT(WidestShare(c.face, further), 1.0);
  }
}

TEST(WindowFont, TheRealMsSansSerifIsLeftAsItIsAndNotMeasured) {
  int calls = 0;
  TFakeFace face = Uniform(1.3);
  face.Calls = &calls;
  for (const TFontAdjustment adjustment : {TFontAdjustment::Stretch, TFontAdjustment::Size})
    EXPECT_EQ(FitWindowFont("MS Sans Serif", kLabels, {}, adjustment, face), TFontFit{});
  // Must come before the next fit, which measures with the same face and so raises the same
  // counter.
  EXPECT_EQ(calls, 0);
  // Any other face is measured, even one whose name is close to it.
  EXPECT_EQ(FitWindowFont("Microsoft Sans Serif", kLabels, {}, TFontAdjustment::Stretch, face), (TFontFit{.Stretch = 76}));
  EXPECT_GT(calls, 0);
}

TEST(WindowFont, At144DotsPerInchTheSameFitMakesEveryWidthHalfAsLargeAgain) {
  for (const TFontAdjustment adjustment : {TFontAdjustment::Stretch, TFontAdjustment::Size}) {
    SCOPED_TRACE(adjustment == TFontAdjustment::Stretch ? "stretch" : "size");
    const TFakeFace at96 = Uniform(1.1);
    const TFakeFace at144 = Uniform(1.1, TScale{144});
    const TFontFit fit = FitWindowFont("Liberation Sans", kLabels, at96.Scale, adjustment, at96);
    EXPECT_EQ(FitWindowFont("Liberation Sans", kLabels, at144.Scale, adjustment, at144), fit);
    for (const TFixedLabel& label : kLabels) {
      // The two products are rounded separately, so they are compared within a few units in the
      // last place instead of exactly.
      EXPECT_DOUBLE_EQ(at144(label.Text, fit), at96(label.Text, fit) * 1.5) << label.Text;
      EXPECT_LE(at144(label.Text, fit), at144.Scale(label.Width)) << label.Text;
    }
  }
}

TEST(WindowFont, TheFixedLabelsAreEveryOneLineLabelWithTheTablesTextAndWidth) {
  struct Case {
    std::string_view program;
    std::vector<std::string> names;  // the labels in the table's order
  };
  const Case cases[] = {
      {"purchase-convert", {"lbl_5", "lbl_3"}},
      {"purchase-convert-export", {"lbl_5", "lbl_3", "lbl_7", "lbl_9", "lbl_8", "lbl_10"}},
      {"sales-convert", {"lbl_4", "lbl_1", "lbl_2", "lbl_7", "lbl_9", "lbl_8", "lbl_10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program));
    const TResolvedLayout layout = LayoutOf(*FindWindowEdition(c.program));
    const std::vector<TFixedLabel> labels = FixedLabels(layout);
    ASSERT_EQ(labels.size(), c.names.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const TControlRow* row = FindControl(layout, c.names[i]);
      ASSERT_NE(row, nullptr) << c.names[i];
      // Label and row are compared with each other, not with literals, so this checks which labels
      // are picked and in what order, but not the table's own values.
      EXPECT_EQ(labels[i].Text, row->Text) << c.names[i];
      EXPECT_EQ(labels[i].Width, row->Width) << c.names[i];
    }
  }
  // Pins one row to literals: index 3 is "lbl_9" in the list above. The layout is a temporary that
  // is gone before the text is read, so the text must not live in storage the layout owns.
  const std::vector<TFixedLabel> labels = FixedLabels(LayoutOf(*FindWindowEdition("purchase-convert-export")));
  EXPECT_EQ(labels[3].Text, "(poprzednio pierwsza dodatkowa stawka VAT w programie)");
  EXPECT_EQ(labels[3].Width, 279);
}

}  // namespace
}  // namespace tolmar
