// The tables of the purchase layout (with and without rate identifier rows) and the document layout.
#include "ui/model/form1_layout.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/defaults.h"

namespace tolmar {

namespace {

using enum TControlKind;
using enum TPlace;
using enum TVariant;
using enum TRole;

// Two blanks after "wersji", as the window has always shown it.
constexpr std::string_view kPurchaseExplanation =
    "Konwersja zborów zakupu do nowej wersji  w programie Tolmar 3.00, w przypadku, gdy w programie Tolmar "
    "wersja 2.00 użyto dodatkowych stawek VAT do wprowadzenia stawek 23% i 8%";
constexpr std::string_view kWarning = "UŻYWASZ NA WŁASNĄ ODPOWIEDZIALNOŚĆ!";
// Used in both tables as the text of lbl_9, which is also the naming label of ed_1, so a change
// here shows in both windows and in what that field is called.
constexpr std::string_view kFirstRateNote = "(poprzednio pierwsza dodatkowa stawka VAT w programie)";
constexpr std::string_view kSecondRateNote = "(poprzednio druga dodatkowa stawka VAT w programie)";
// What a screen reader says for each rate field: its rule and its side, "replace the rate
// identifier ..." (the identifier the items have now) "... with the identifier" (the one they get).
constexpr std::string_view kRule1FromName = "Reguła 1: zamień identyfikator stawki VAT";
// Sits on ed_2, the target side of the rule, while the label that names this field in the table
// says only "na".
constexpr std::string_view kRule1ToName = "Reguła 1: na identyfikator";
constexpr std::string_view kRule2FromName = "Reguła 2: zamień identyfikator stawki VAT";
constexpr std::string_view kRule2ToName = "Reguła 2: na identyfikator";

// Rows are filled by position, so the order of the values matters. A name may stand twice only
// with different variants, as pnl_1, pnl_2, btn_1 and mmo_1 do; after LayoutOf has filtered the
// rows each name is unique. Without the rules btn_1 and mmo_1 move up and take tab orders 3 and 4
// in place of 7 and 8, which keeps the sequence unbroken. Left and Top count from the panel named
// by Place, and a tab order of -1 marks a control the Tab key passes over.
constexpr TControlRow kPurchaseLayout[] = {
    {"pnl_1", Panel, Window, 0, 0, 421, 105, " ", 0, WithRules},
    {"pnl_1", Panel, Window, 0, 0, 391, 105, " ", 0, WithoutRules},
    {"lbl_4", WrappingLabel, TopPanel, 8, 8, 359, 39, kPurchaseExplanation, -1},
    {"lbl_5", Label, TopPanel, 8, 60, 242, 13, kWarning, -1},
    {"chk_1", CheckBox, TopPanel, 8, 80, 305, 17, "Rozumiem zagrożenia wynikające z niewłaściwego użycia", 0},
    {"pnl_2", Panel, Window, 0, 105, 421, 476, " ", 1, WithRules},
    {"pnl_2", Panel, Window, 0, 105, 391, 476, " ", 1, WithoutRules},
    {"btn_2", Button, WorkPanel, 8, 16, 75, 25, "Source", 0},
    {"btn_3", Button, WorkPanel, 8, 40, 75, 25, "Dest", 1},
    {"lbl_1", Label, WorkPanel, 88, 24, 66, 13, kPurchasePlaceholder, -1, Both, SourcePath},
    {"lbl_2", Label, WorkPanel, 88, 48, 66, 13, kPurchasePlaceholder, -1, Both, DestinationPath},
    {"lbl_3", Label, WorkPanel, 16, 80, 53, 13, "Do dziś od:", -1},
    {"dtp_1", DatePicker, WorkPanel, 88, 72, 121, 21, "", 2, Both, None, "lbl_3"},
    {"ed_1", NumberField, WorkPanel, 16, 104, 30, 21, kDefaultRule1.FromText, 3, WithRules, None, "lbl_9", kRule1FromName},
    {"lbl_7", Label, WorkPanel, 56, 112, 12, 13, "na", -1, WithRules},
    {"ed_2", NumberField, WorkPanel, 80, 104, 30, 21, kDefaultRule1.ToText, 4, WithRules, None, "lbl_7", kRule1ToName},
    {"lbl_9", Label, WorkPanel, 120, 112, 279, 13, kFirstRateNote, -1, WithRules},
    {"ed_3", NumberField, WorkPanel, 16, 128, 30, 21, kDefaultRule2.FromText, 5, WithRules, None, "lbl_10", kRule2FromName},
    {"lbl_8", Label, WorkPanel, 56, 136, 12, 13, "na", -1, WithRules},
    {"ed_4", NumberField, WorkPanel, 80, 128, 30, 21, kDefaultRule2.ToText, 6, WithRules, None, "lbl_8", kRule2ToName},
    {"lbl_10", Label, WorkPanel, 118, 136, 265, 13, kSecondRateNote, -1, WithRules},
    {"btn_1", Button, WorkPanel, 8, 184, 113, 25, "KONWERTUJ!", 7, WithRules},
    {"btn_1", Button, WorkPanel, 8, 112, 113, 25, "KONWERTUJ!", 3, WithoutRules},
    {"mmo_1", Log, WorkPanel, 8, 224, 369, 241, "", 8, WithRules},
    {"mmo_1", Log, WorkPanel, 8, 160, 369, 305, "", 4, WithoutRules},
};

// The same name can mean another control than in the purchase table: lbl_1 is the source path
// there and the date's caption here. Code serving both layouts should look such labels up by role.
// No row names a variant, so all of them are Both, and LayoutOf relies on that when it asks for
// Both.
constexpr TControlRow kDocumentLayout[] = {
    {"pnl_1", Panel, Window, 0, 0, 450, 81, " ", 0},
    {"lbl_3", Label, TopPanel, 8, 8, 0, 13, "", -1, Both, Heading},  // the edition's heading, sized by it
    {"lbl_4", Label, TopPanel, 8, 32, 242, 13, kWarning, -1},
    {"chk_1", CheckBox, TopPanel, 8, 56, 329, 17, "Rozumiem zagorżenia wynikające z niewłaściwego użycia", 0},
    {"pnl_2", Panel, Window, 0, 81, 450, 541, " ", 1},
    {"btn_2", Button, WorkPanel, 8, 8, 75, 25, "Source", 0},
    {"btn_3", Button, WorkPanel, 8, 32, 75, 25, "Destination", 1},
    {"lbl_5", Label, WorkPanel, 96, 16, 63, 13, kDocumentPlaceholder, -1, Both, SourcePath},
    {"lbl_6", Label, WorkPanel, 96, 40, 63, 13, kDocumentPlaceholder, -1, Both, DestinationPath},
    {"lbl_1", Label, WorkPanel, 16, 72, 53, 13, "Do dziś od:", -1},
    {"dtp_1", DatePicker, WorkPanel, 88, 64, 121, 21, "", 2, Both, None, "lbl_1"},
    {"lbl_2", Label, WorkPanel, 16, 104, 195, 13, "Zamień stavkę VAT od Identyfikatorze ID", -1},
    {"ed_1", NumberField, WorkPanel, 32, 128, 30, 21, kDefaultRule1.FromText, 3, Both, None, "lbl_9", kRule1FromName},
    {"lbl_7", Label, WorkPanel, 72, 136, 12, 13, "na", -1},
    {"ed_2", NumberField, WorkPanel, 96, 128, 30, 21, kDefaultRule1.ToText, 4, Both, None, "lbl_7", kRule1ToName},
    {"lbl_9", Label, WorkPanel, 136, 136, 279, 13, kFirstRateNote, -1},
    {"ed_3", NumberField, WorkPanel, 32, 152, 30, 21, kDefaultRule2.FromText, 5, Both, None, "lbl_10", kRule2FromName},
    {"lbl_8", Label, WorkPanel, 72, 160, 12, 13, "na", -1},
    {"ed_4", NumberField, WorkPanel, 96, 152, 30, 21, kDefaultRule2.ToText, 6, Both, None, "lbl_8", kRule2ToName},
    {"lbl_10", Label, WorkPanel, 136, 160, 265, 13, kSecondRateNote, -1},
    {"btn_1", Button, WorkPanel, 16, 192, 105, 25, "DO DZIEŁA!", 7},
    {"mmo_1", Log, WorkPanel, 16, 232, 409, 265, "", 8},
};

// The outer size includes the window's frame; kOriginalFrame is taken off to get the client area.
struct TLayoutSize {
  TWindowLayoutKind Layout;
  TVariant Variant;
  TPixelSize Outer;
};

// LayoutOf looks for an exact match of layout and variant, so each combination it can ask for
// needs a row here; without one OuterSize would keep its initial value.
constexpr TLayoutSize kOuterSizes[] = {
    {TWindowLayoutKind::Purchase, WithRules, {429, 615}},
    {TWindowLayoutKind::Purchase, WithoutRules, {399, 615}},
    {TWindowLayoutKind::Document, Both, {458, 656}},
};

// Both acts as a wildcard on either side. Asking for Both thus accepts every row, which suits only
// a table without variant rows: in the purchase table it would let in both versions of pnl_1.
constexpr bool InVariant(const TControlRow& row, TVariant variant) {
  return row.Variant == Both || variant == Both || row.Variant == variant;
}

// The two panels fill the client area of the outer size: the top one at its fixed height,
// the working one below it, both as wide as the window.
constexpr bool PanelsFillClientArea(std::span<const TControlRow> rows, TLayoutSize size) {
  // For the purchase window with rules: 429 wide and 615 high outside leaves 421 by 581 inside,
  // which the panels fill with 105 + 476.
  const int clientWidth = size.Outer.Width - kOriginalFrame.Width;
  const int clientHeight = size.Outer.Height - kOriginalFrame.Height;
  // The value -1 means the panel has not been met. The table must list pnl_1 before pnl_2, because
  // pnl_2's Top is compared with the height found so far.
  int top = -1;
  int work = -1;
  for (const TControlRow& row : rows) {
    if (row.Kind != Panel || !InVariant(row, size.Variant)) continue;
    if (row.Width != clientWidth || row.Left != 0) return false;
    if (row.Name == "pnl_1") top = row.Height;
    if (row.Name == "pnl_2") {
      if (row.Top != top) return false;
      work = row.Height;
    }
  }
  return top > 0 && work > 0 && top + work == clientHeight;
}

// Whatever is not Purchase gets the document table, so a third layout kind would need its own
// branch here.
constexpr std::span<const TControlRow> RowsOf(TWindowLayoutKind layout) {
  return layout == TWindowLayoutKind::Purchase ? std::span<const TControlRow>(kPurchaseLayout)
                                               : std::span<const TControlRow>(kDocumentLayout);
}

// A field's naming label is a one-line label on the same panel, in every variant the field has.
constexpr bool NamingLabelsAreLabels(std::span<const TControlRow> rows) {
  for (const TControlRow& row : rows) {
    // Buttons, labels and the like have no naming label, and there is nothing to check for them.
    if (row.NamedBy.empty()) continue;
    // A label limited to one variant is accepted only for a field limited to the same one. A field
    // present in both variants needs a label that is Both, or it would lose its name in one of
    // them.
    const bool found = std::ranges::any_of(rows, [&](const TControlRow& label) {
      return label.Name == row.NamedBy && label.Kind == Label && label.Place == row.Place &&
             (label.Variant == Both || label.Variant == row.Variant);
    });
    if (!found) return false;
  }
  return true;
}
// Checked while compiling, so a renamed or moved label stops the build instead of leaving a field
// without its name.
static_assert(NamingLabelsAreLabels(kPurchaseLayout) && NamingLabelsAreLabels(kDocumentLayout),
              "every field's naming label is a label beside it");

// Runs over the sizes rather than the tables, so the purchase table is checked once for each
// variant. Whoever changes a panel's height or width has to adjust the other panel or the outer
// size with it.
static_assert(std::ranges::all_of(kOuterSizes, [](TLayoutSize s) { return PanelsFillClientArea(RowsOf(s.Layout), s); }),
              "the panels of every layout fill the client area of its outer size");

}  // namespace

// Turns the constant tables into one edition's own copy: first the variant is chosen, then its
// rows are picked, the panels moved to the front, and the sizes and texts filled in. The result's
// order of controls also fixes their ids, so ControlId and ControlById must be given the same
// layout.
TResolvedLayout LayoutOf(const TWindowEdition& edition) {
  // The document layout has a single form whatever HasRules says; the flag decides only between
  // the two purchase variants.
  const TVariant variant = edition.Layout == TWindowLayoutKind::Document ? Both
                           : edition.HasRules                          ? WithRules
                                                                       : WithoutRules;
  TResolvedLayout layout;
  for (const TControlRow& row : RowsOf(edition.Layout))
    if (InVariant(row, variant)) layout.Controls.push_back(row);
  // Panels come first so that a walk through Controls meets each panel before what stands on it.
  // The stable version keeps the table's order within both groups, and with it the ids that follow
  // from it.
  std::stable_partition(layout.Controls.begin(), layout.Controls.end(),
                        [](const TControlRow& row) { return row.Kind == Panel; });
  for (const TLayoutSize& size : kOuterSizes)
    if (size.Layout == edition.Layout && size.Variant == variant) layout.OuterSize = size.Outer;
  layout.ClientSize = layout.OuterSize - kOriginalFrame;
  // The document layout's heading is the edition's, and as wide as its text.
  for (TControlRow& row : layout.Controls)
    if (row.Role == Heading) row.Text = edition.Heading;
  const bool purchase = edition.Layout == TWindowLayoutKind::Purchase;
  layout.Placeholder = purchase ? kPurchasePlaceholder : kDocumentPlaceholder;
  layout.LogWraps = !purchase;
  return layout;
}

// The pointer leads into layout.Controls and holds only while that layout lives and its vector is
// unchanged. An unknown name gives null, and so does an empty one, because no row has an empty
// name; CreationOrder relies on this.
const TControlRow* FindControl(const TResolvedLayout& layout, std::string_view name) {
  const auto row = std::ranges::find(layout.Controls, name, &TControlRow::Name);
  return row == layout.Controls.end() ? nullptr : &*row;
}

// Finds a control by what it shows, since its name differs between layouts: the source path is
// lbl_1 in the purchase window and lbl_5 in the document one. A role the layout lacks gives null,
// as Heading does for the purchase layout.
const TControlRow* ControlWithRole(const TResolvedLayout& layout, TRole role) {
  // Asking for None would return whichever row without a role happens to come first, so it is
  // refused here.
  assert(role != None && "every control without a role has this one");
  const auto row = std::ranges::find(layout.Controls, role, &TControlRow::Role);
  return row == layout.Controls.end() ? nullptr : &*row;
}

// Tab orders restart at 0 on each panel, so a control is sorted by its panel's order first and its
// own second. In the purchase window without rules this gives chk_1, btn_2, btn_3, dtp_1, btn_1,
// mmo_1.
std::vector<std::string_view> TabStops(const TResolvedLayout& layout) {
  std::vector<const TControlRow*> stops;
  int topPanelOrder = 0;
  int workPanelOrder = 1;
  for (const TControlRow& row : layout.Controls) {
    // The conditional picks the variable that receives the panel's order. Panels themselves are
    // not stops, and neither are rows with a negative tab order.
    if (row.Kind == Panel) (row.Name == "pnl_1" ? topPanelOrder : workPanelOrder) = row.TabOrder;
    else if (row.TabOrder >= 0) stops.push_back(&row);
  }
  const auto key = [&](const TControlRow* row) {
    return std::pair(row->Place == TopPanel ? topPanelOrder : workPanelOrder, row->TabOrder);
  };
  // The projection supplies the pair to compare by; stops with equal pairs would keep the layout's
  // order.
  std::ranges::stable_sort(stops, {}, key);
  std::vector<std::string_view> names;
  for (const TControlRow* row : stops) names.push_back(row->Name);
  return names;
}

// Orders the controls as panels, then tab stops, then the remaining labels, with a naming label
// placed directly before its field. In the purchase window with rules, lbl_9 comes just before
// ed_1 and lbl_7 just before ed_2. The pointers lead into layout, which has to outlive the list.
std::vector<const TControlRow*> CreationOrder(const TResolvedLayout& layout) {
  std::vector<const TControlRow*> order;
  for (const TControlRow& row : layout.Controls)
    if (row.Kind == Panel) order.push_back(&row);
  for (std::string_view stop : TabStops(layout)) {
    // Cannot be null, as the names from TabStops come from this same layout.
    const TControlRow* control = FindControl(layout, stop);
    if (const TControlRow* label = FindControl(layout, control->NamedBy)) order.push_back(label);
    order.push_back(control);
  }
  // Labels already placed before their fields are skipped by the search, so no control is listed
  // twice.
  for (const TControlRow& row : layout.Controls)
    if (row.Kind != Panel && row.TabOrder < 0 && std::ranges::find(order, &row) == order.end()) order.push_back(&row);
  return order;
}

// In both layouts this is chk_1: its panel has the lowest order, and it is the only stop on that
// panel.
std::string_view FirstFocus(const TResolvedLayout& layout) {
  const std::vector<std::string_view> stops = TabStops(layout);
  assert(!stops.empty() && "every layout has chk_1");
  return stops.front();
}

// Everything but pnl_2 starts visible. Controls on pnl_2 count as shown too: they are hidden by
// their panel, not one by one, and so appear together with it.
bool ShownAtStart(const TControlRow& row) { return !(row.Kind == Panel && row.Place == Window && row.Name == "pnl_2"); }

// The id is the control's place in layout.Controls plus kFirstControlId: the third control gets
// kFirstControlId + 2. It changes with the variant, so it should not be stored or compared across
// layouts. An unknown name gives -1.
int ControlId(const TResolvedLayout& layout, std::string_view name) {
  const auto row = std::ranges::find(layout.Controls, name, &TControlRow::Name);
  if (row == layout.Controls.end()) return -1;
  return kFirstControlId + static_cast<int>(row - layout.Controls.begin());
}

// The reverse of ControlId. Ids below the first or past the last control give null, so a caller
// may pass in ids that belong to something else.
const TControlRow* ControlById(const TResolvedLayout& layout, int id) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(layout.Controls.size())) return nullptr;
  return &layout.Controls[static_cast<std::size_t>(index)];
}

int TScale::operator()(int length) const {
  // MulDiv(length, Dpi, 96): the exact quotient rounded half away from zero.
  const long long product = static_cast<long long>(length) * Dpi;
  // Division of integers cuts towards zero, so half the divisor is added first, and a negative
  // product is turned positive for the step. At 144 dpi a length of 13 gives 1872 / 96 = 19.5,
  // rounded to 20, and -13 gives -20.
  const long long rounded = product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96);
  return static_cast<int>(rounded);
}

// The top panel keeps its scaled height and the working panel takes what is left, so a resized
// window changes only the latter. Both are as wide as the client area, whatever width the table
// states.
TPanelRects PanelRects(const TResolvedLayout& layout, TPixelSize clientSize, TScale scale) {
  const TControlRow* top = FindControl(layout, "pnl_1");
  assert(top != nullptr && "every layout has its top panel");
  // Limited to the client height, so in a very low window the top panel is cut and the working
  // panel gets height 0, never a negative one.
  const int topHeight = std::min(scale(top->Height), std::max(0, clientSize.Height));
  return TPanelRects{{0, 0, clientSize.Width, topHeight},
                     {0, topHeight, clientSize.Width, std::max(0, clientSize.Height - topHeight)}};
}

// Scales the table's rectangle and then makes room for the measured text. textSize is compared
// with scaled lengths, so it has to be measured at the same scale. The position is never changed,
// only the size.
TRect ControlRect(const TControlRow& row, TScale scale, TPixelSize textSize) {
  TRect rect{scale(row.Left), scale(row.Top), scale(row.Width), scale(row.Height)};
  switch (row.Kind) {
    case Label:
      // A plain label is exactly as wide as its text, narrower or wider than the table says. This
      // is what gives the document heading a width, as its row has 0.
      rect.Width = textSize.Width;
      rect.Height = std::max(rect.Height, textSize.Height);
      break;
    case WrappingLabel:
      // The width stays as scaled, since it is what the text wraps at; only the height grows when
      // more lines are needed.
      rect.Height = std::max(rect.Height, textSize.Height);
      break;
    case CheckBox:
      // Grows for a longer text but never shrinks below the table's width.
      rect.Width = std::max(rect.Width, textSize.Width);
      break;
    default:
      break;
  }
  return rect;
}

}  // namespace tolmar
