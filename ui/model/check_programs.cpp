// The converters as the check window names and starts them.
#include "ui/model/check_programs.h"

#include <cassert>

#include "ui/model/form1_layout.h"

namespace tolmar {

std::string_view ProgramMenuName(std::string_view programName) {
#define TOLMAR_EDITION(program, profile, layout, storedCaption, captionSuffix, heading, menuName, ...) \
  if (programName == program) return menuName;
#include "documents/editions.def"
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
