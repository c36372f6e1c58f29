// The checks on the chosen file pair before a run, with the boxes they show.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion_run.h"
#include "engine/file_refusals.h"
#include "engine/platform/platform.h"

namespace tolmar {

enum class TBoxIcon { Warning, Question };
enum class TBoxButtons { Ok, YesNo };
enum class TBoxAnswer { Ok, Yes, No };

// A modal message box as the checks ask for it; each front end draws it its own way.
struct TMessageBox {
  std::string Text;
  std::string Caption;
  TBoxIcon Icon = TBoxIcon::Warning;
  TBoxButtons Buttons = TBoxButtons::Ok;
  TBoxAnswer DefaultButton = TBoxAnswer::Ok;
  // What the check found, in a sentence (English), for a front end that shows more than the box
  // (the command line); the window shows the box as it stands. Empty when the text says it all.
  std::string Detail;
};

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // Shows the box modally and returns the button the user chose (Ok for an OK box).
  virtual TBoxAnswer Show(const TMessageBox& box) = 0;
};

inline constexpr std::string_view kErrorCaption = "Błąd";
inline constexpr std::string_view kQuestionCaption = "Pytanie";
inline constexpr std::string_view kSamePathText = "Plik źródłowy musi byc inny niż docelowy!";
inline constexpr std::string_view kOverwriteText =
    "Plik docelowy już istnieje. \r\nKontynuowanie spowoduje jego zastąpienie.\r\n\r\n"
    "Czy na pewno chcesz rozpocząc konwersję?";

// A rule whose new identifier is no whole number from 0 to 255 once rounded (IsStorableRuleTarget):
// the run would write another identifier in every item it matches.
inline constexpr std::string_view kRuleTargetText =
    "Stawkę VAT można zamienić tylko na identyfikator od 0 do 255!";

// Removes leading and trailing characters with codes 0 to 32. A text of such characters only
// becomes the empty text, which names no file.
std::string_view TrimControlsAndBlanks(std::string_view text);

// What the checks decided. Converts to whether the run may start.
struct TFilePairCheck {
  bool Allowed = false;
  // A file exists under the destination text as the run opens it (untrimmed), so the run
  // replaces it; otherwise the run creates the destination anew and never replaces a file that
  // appeared after the checks without asking again.
  bool DestinationExists = false;
  // The file the checks found there (DestinationExists), where its name led them, links followed:
  // the run replaces that file and no other (RunConversion's checkedDestination).
  std::optional<TFileIdentity> DestinationIdentity;
  operator bool() const { return Allowed; }
};

// Runs the checks in order, shows the first failure's box, and answers whether the run may
// start. Nothing is opened or created. unchosenPathText is what a path shows before the user
// chose a file (empty when the front end has no such text).
//
// The run opens the texts as they stand, the checks look at them trimmed; so a file under either
// form counts: the source and the destination must be regular files wherever they exist (a
// source that is not one gets the "missing" box, a destination that is not one the "no
// destination" box, both with a Detail saying what the name leads to), and an existing
// destination under either form brings the question.
TFilePairCheck ValidateFilePair(std::string_view sourceText, std::string_view destinationText, IMessageBoxes& boxes,
                                IFileServices& files, std::string_view unchosenPathText = {});

// The check of a window's two rules, after the file pair's checks and before the run opens
// anything: the "Błąd" box with kRuleTargetText when either rule's ToValue is no identifier the
// run can store, and false; true when both may be used.
bool ValidateRules(const TRemapRule& rule1, const TRemapRule& rule2, IMessageBoxes& boxes);

// The question of the checks, asked again when the destination appeared after them: true on Yes.
bool AskToReplaceDestination(IMessageBoxes& boxes);

// Starts the run that check allowed: run(opening) is RunConversion with the front end's settings.
// A destination the checks did not find is created exclusively; if another program created it
// meanwhile, the question is asked as if the checks had found it, and only Yes replaces it.
// When the run refuses what it opened (a name led elsewhere by then), that check's box is shown
// as the checks show it. nullopt when the answer was No or the box was shown: nothing was written.
std::optional<TRunSummary> RunAfterChecks(const TFilePairCheck& check, IMessageBoxes& boxes,
                                          const std::function<TRunSummary(TDestinationOpening)>& run);

// The box of a refusal of the files a run opened (TRunSummary::Refusal): the check's box whose
// condition the opened file failed, with the run's detail; nullopt for None and for the locks,
// which are the run's failures.
std::optional<TMessageBox> OpeningRefusalBox(const TRunSummary& summary);

}  // namespace tolmar
