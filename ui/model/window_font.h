// The window's font where "MS Sans Serif" is missing: a substitute fitted to the widths the layout tables give the labels.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/model/form1_layout.h"

namespace tolmar {

// The font the layouts were drawn with.
inline constexpr std::string_view kWindowFontFamily = "MS Sans Serif";
inline constexpr int kWindowFontPoints = 8;

// How a view makes its font: the size in percent of kWindowFontPoints, the widths (the face's
// stretch) in percent of the face's own. The same fit serves every density: a view at 144 dots
// per inch applies the same percentages to its larger font.
struct TFontFit {
  int Size = 100;
  int Stretch = 100;
  friend constexpr bool operator==(TFontFit, TFontFit) = default;
};

// A label whose text never changes, and its table width in 96-dpi pixels: the width of that text
// in "MS Sans Serif" at 8 points.
struct TFixedLabel {
  std::string_view Text;
  int Width = 0;
};

// The layout's labels with a fixed text and a table width; the path labels and the heading, whose
// texts are not the table's, are not among them.
std::vector<TFixedLabel> FixedLabels(const TResolvedLayout& layout);

// What a view can change of its font in fine steps. Stretch keeps the text's height; Size is for a
// toolkit whose widths come only in coarse steps (Win32's lfWidth is a whole pixel of the average
// character width, a sixth of it at 8 points).
enum class TFontAdjustment { Stretch, Size };

// How far right a text reaches, drawn in the view's pixels in its font made with fit at the view's
// density.
using TTextWidth = std::function<double(std::string_view utf8Text, TFontFit fit)>;

// The fit for the window's font. family is the face the system really chose for "MS Sans Serif":
// that font itself keeps its own size and widths, and nothing is measured. Any other face gets
// the largest Size or Stretch (the view's adjustment; the other stays 100) at which no label's
// text is wider than its table width at scale, so that each comes as close to it as one font for
// all allows: a wider face is narrowed, a narrower one widened as far as no label runs over.
TFontFit FitWindowFont(std::string_view family, std::span<const TFixedLabel> labels, TScale scale,
                       TFontAdjustment adjustment, const TTextWidth& width);

}  // namespace tolmar
