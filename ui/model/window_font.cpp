// The substitute font's fit: the largest size or stretch at which every fixed label keeps to its table width.
#include "ui/model/window_font.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace tolmar {

namespace {

// The range searched, in percent: from half to twice the face's own. A face outside it is no
// substitute worth fitting; the nearest end is the best that can be done with it.
constexpr int kNarrowest = 50;
constexpr int kWidest = 200;

TFontFit FitAt(TFontAdjustment adjustment, int percent) {
  return adjustment == TFontAdjustment::Stretch ? TFontFit{.Stretch = percent} : TFontFit{.Size = percent};
}

bool EveryLabelKeepsToItsWidth(std::span<const TFixedLabel> labels, TScale scale, TFontFit fit,
                               const TTextWidth& width) {
  return std::ranges::all_of(
      labels, [&](const TFixedLabel& label) { return width(label.Text, fit) <= static_cast<double>(scale(label.Width)); });
}

}  // namespace

std::vector<TFixedLabel> FixedLabels(const TResolvedLayout& layout) {
  std::vector<TFixedLabel> labels;
  for (const TControlRow& row : layout.Controls)
    if (row.Kind == TControlKind::Label && row.Role == TRole::None && row.Width > 0 && !row.Text.empty())
      labels.push_back({row.Text, row.Width});
  return labels;
}

TFontFit FitWindowFont(std::string_view family, std::span<const TFixedLabel> labels, TScale scale,
                       TFontAdjustment adjustment, const TTextWidth& width) {
  if (family == kWindowFontFamily || labels.empty()) return {};
  const auto fits = [&](int percent) {
    return EveryLabelKeepsToItsWidth(labels, scale, FitAt(adjustment, percent), width);
  };
  if (!fits(kNarrowest)) return FitAt(adjustment, kNarrowest);
  // Widths grow with the size and the stretch, so the last percentage that fits is found by halving
  // the range between one that fits and one that does not. Rounding to whole pixels may make a
  // width stand still for a step; the answer fits all the same.
  int fitting = kNarrowest;
  int overrunning = kWidest + 1;
  while (overrunning - fitting > 1) {
    const int middle = std::midpoint(fitting, overrunning);
    (fits(middle) ? fitting : overrunning) = middle;
  }
  assert(fits(fitting) && "the fit found keeps every label to its width");
  return FitAt(adjustment, fitting);
}

}  // namespace tolmar
