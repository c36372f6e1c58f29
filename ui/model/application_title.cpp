// The application title rule.
#include "ui/model/application_title.h"

namespace tolmar {

// Cuts the name at its first full stop and lower-cases all after the first character:
// PROGRAM.V2.EXE gives Program, .EXE gives nothing.
std::u16string ApplicationTitleOf(std::u16string_view programFileName, const TLowerCase& lower) {
  const std::size_t stop = programFileName.find(u'.');
  const std::u16string_view name = programFileName.substr(0, stop);
  if (name.empty()) return {};
  return std::u16string(name.substr(0, 1)) + lower(name.substr(1));
}

}  // namespace tolmar
