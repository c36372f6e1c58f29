// tolmar-convert --preview: the preview's report on standard output, in the user's language.
#pragma once

#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/options.h"
#include "engine/platform/platform.h"
#include "engine/text_catalogue.h"

namespace tolmar::cli {

// The whole --preview command: the report on standard output in texts' language, or a failure
// to read the source on standard error (in English, as every message of tolmar-convert). Exit
// status 0 or 1.
int RunPreviewCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                      const ITextCatalogue& texts = EnglishTexts());

// The language the preview speaks to the user who runs tolmar-convert.

// The text domain of tolmar-convert's catalogues: LL/LC_MESSAGES/tolmar-convert.mo.
inline constexpr std::string_view kTextDomain = "tolmar-convert";

// The folder of the compiled catalogues that belong to the program at programFile: the locale
// folder beside its program folder (PREFIX/bin/tolmar-convert: PREFIX/share/locale), which the
// build tree repeats (build/cli/tolmar-convert: build/share/locale). Empty for an empty programFile.
std::string LocaleFolderOf(const std::string& programFile);

// The catalogue that speaks to the user: the system's where it has one (gettext), else the
// compiled-in catalogue of the user's interface language ("pl": Polish), else English.
const ITextCatalogue& ChooseUserTexts(const ITextCatalogue* system, std::string_view interfaceLanguage);

// That choice for the user who runs the program, made once: the system's catalogue bound to the
// locale folder beside the program, or the interface language the system states.
const ITextCatalogue& UserReportTexts();

}  // namespace tolmar::cli
