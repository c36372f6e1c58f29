// Which catalogue tolmar-convert's preview speaks: the system's gettext, or the one compiled in.
#include "cli/preview_command.h"

#include <filesystem>
#include <memory>

#include "engine/platform/platform.h"
#include "inspection/preview.h"

namespace tolmar::cli {

using inspection::ReportTexts;
using inspection::TReportLanguage;

std::string LocaleFolderOf(const std::string& programFile) {
  if (programFile.empty()) return {};
  // Where the build installs the catalogues, seen from where it installs the program.
  const std::filesystem::path folder = std::filesystem::path(programFile).parent_path() / TOLMAR_LOCALE_FROM_PROGRAM;
  return folder.lexically_normal().string();
}

const ITextCatalogue& ChooseUserTexts(const ITextCatalogue* system, std::string_view interfaceLanguage) {
  if (system != nullptr) return *system;
  if (interfaceLanguage == "pl") return ReportTexts(TReportLanguage::Polish);
  return ReportTexts(TReportLanguage::English);
}

const ITextCatalogue& UserReportTexts() {
  static const std::unique_ptr<ITextCatalogue> system =
      SystemTextCatalogue(std::string(kTextDomain), LocaleFolderOf(ProgramFile()));
  // The system's catalogue, where there is one, picks the language itself.
  return ChooseUserTexts(system.get(), system ? std::string() : UserInterfaceLanguage());
}

}  // namespace tolmar::cli
