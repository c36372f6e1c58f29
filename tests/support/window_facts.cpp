// tolmar-window-facts: what a script needs to find and click a window program's window, from the
// tables the programs are built from, so that no script copies a caption, a size or a point.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "ui/model/check_presenter.h"
#include "ui/model/check_programs.h"
#include "ui/model/form1_layout.h"
#include "ui/model/window_editions.h"

namespace {

constexpr const char* kUsage =
    "Usage: tolmar-window-facts PROGRAM [--dpi N]\n"
    "       tolmar-window-facts --list\n"
    "Prints, as lines NAME='VALUE' that a shell can eval, what the window of PROGRAM (one of the\n"
    "five converters, or tolmar-check) shows once it is open: caption (its whole title), and for a\n"
    "converter menu_name (its menu entry's name), error_box and question_box (the captions of the\n"
    "checks' boxes), completion_notice (the text of the notice a finished run shows, empty where\n"
    "there is none), client_width, client_height, client_size\n"
    "(WIDTHxHEIGHT, as xdotool prints a geometry) and, for each control NAME of its layout,\n"
    "click_NAME ('X Y' in the client area: the middle of the control, of the box of a check box)\n"
    "at N dots per inch (default 96). Labels sized by their text are given at their table size.\n"
    "--list prints the five converters' program names, one a line.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "tolmar-window-facts: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// A value in single quotes, each quote inside written as '\''.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Line(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + ShellQuoted(value) + "\n";
}

// Where a user clicks the control: its middle; on a check box the middle of the box, which is as
// wide as the control is high.
std::string ClickPoint(const tolmar::TRect& panel, const tolmar::TRect& control, tolmar::TControlKind kind) {
  const int width = kind == tolmar::TControlKind::CheckBox ? control.Height : control.Width;
  return std::to_string(panel.Left + control.Left + width / 2) + " " +
         std::to_string(panel.Top + control.Top + control.Height / 2);
}

std::string ConverterFacts(const tolmar::TWindowEdition& edition, tolmar::TScale scale) {
  using namespace tolmar;
  const TResolvedLayout layout = LayoutOf(edition);
  const TPixelSize client{scale(layout.ClientSize.Width), scale(layout.ClientSize.Height)};
  const TPanelRects panels = PanelRects(layout, client, scale);
  std::string facts = Line("caption", std::string(edition.StoredCaption) + std::string(edition.CaptionSuffix));
  facts += Line("menu_name", ProgramMenuName(edition.ProgramName));
  facts += Line("error_box", kErrorCaption);
  facts += Line("question_box", kQuestionCaption);
  facts += Line("completion_notice", edition.Profile->ShowCompletionNotice ? kCompletionNoticeText : "");
  facts += Line("client_width", std::to_string(client.Width));
  facts += Line("client_height", std::to_string(client.Height));
  facts += Line("client_size", std::to_string(client.Width) + "x" + std::to_string(client.Height));
  for (const TControlRow& row : layout.Controls) {
    // A label takes the size of its text, which only the view that draws it knows: the table's here.
    const TRect rect = ControlRect(row, scale, TPixelSize{scale(row.Width), scale(row.Height)});
    const TRect origin = row.Place == TPlace::TopPanel    ? panels.Top
                         : row.Place == TPlace::WorkPanel ? panels.Work
                                                          : TRect{};
    facts += Line("click_" + std::string(row.Name), ClickPoint(origin, rect, row.Kind));
  }
  return facts;
}

std::optional<int> Dpi(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 48) return std::nullopt;
  return value;
}

int Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    std::string names;
    for (const tolmar::TWindowEdition& edition : tolmar::WindowEditions())
      names += std::string(edition.ProgramName) + "\n";
    return Print(names);
  }
  if (argc != 2 && argc != 4) return Usage("PROGRAM is needed, and --dpi N at most");
  tolmar::TScale scale;
  if (argc == 4) {
    if (std::string_view(argv[2]) != "--dpi") return Usage(std::string("unknown option ") + argv[2]);
    const std::optional<int> dpi = Dpi(argv[3]);
    if (!dpi) return Usage(std::string("not a density from 48 dots per inch on: ") + argv[3]);
    scale.Dpi = *dpi;
  }
  const std::string_view program = argv[1];
  // The check window's own layout is not a table yet: its caption only.
  if (program == "tolmar-check") return Print(Line("caption", tolmar::kCheckCaption));
  const tolmar::TWindowEdition* edition = tolmar::FindWindowEdition(program);
  if (edition == nullptr) return Usage(std::string("no window program ") + argv[1]);
  return Print(ConverterFacts(*edition, scale));
}
