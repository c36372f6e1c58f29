// The converters as the check window names and starts them.
#include "ui/model/check_programs.h"

#include <cassert>
#include <utility>

#include "ui/model/form1_layout.h"

namespace tolmar {

namespace {

// As apps/desktop/*.desktop.in write them (a test holds the two together), in the editions' order.
constexpr std::pair<std::string_view, std::string_view> kMenuNames[] = {
    {"purchase-convert", "Konwersja zakupów"},
    {"purchase-convert-export", "Konwersja zakupów Wersja Exportowa"},
    {"transfer-convert", "Konwerter dokumentów międzymagazynowych"},
    {"sales-convert", "Konwerter sprzedaży"},
    {"sales-convert-export", "Konwerter sprzedaży Wersja EXPORTOWA"},
};

constexpr bool EveryEditionHasAMenuName() {
  if (std::size(kMenuNames) != std::size(kEditions)) return false;
  for (std::size_t i = 0; i < std::size(kEditions); ++i)
    if (kMenuNames[i].first != kEditions[i].ProgramName || kMenuNames[i].second.empty()) return false;
  return true;
}
static_assert(EveryEditionHasAMenuName(), "one menu name per edition, in the editions' order");

}  // namespace

std::string_view ProgramMenuName(std::string_view programName) {
  for (const auto& [program, menuName] : kMenuNames)
    if (program == programName) return menuName;
  return {};
}

std::filesystem::path ConverterProgramFile(const std::filesystem::path& programFolder, std::string_view programName,
                                           std::string_view programSuffix) {
  // The name comes from the editions' table only, never from a file or the user.
  assert(FindEdition(programName) != nullptr && "a converter of the editions' table");
  std::string file(programName);
  file += programSuffix;
  return programFolder / std::filesystem::path(std::u8string(file.begin(), file.end()));
}

TConverterSteps ConverterSteps(const TWindowEdition& edition) {
  const TResolvedLayout layout = LayoutOf(edition);
  // chk_1 shows the working panel; btn_2 chooses the source (TForm1Presenter::btn_2Click).
  const TControlRow* acknowledgement = FindControl(layout, "chk_1");
  const TControlRow* source = FindControl(layout, "btn_2");
  assert(acknowledgement != nullptr && source != nullptr && "both layouts have the box and the source button");
  return {acknowledgement->Text, source->Text};
}

}  // namespace tolmar
