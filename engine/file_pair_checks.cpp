// The checks on the file pair, in the order the user meets them.
#include "engine/file_pair_checks.h"

namespace tolmar {

namespace {

void Warn(IMessageBoxes& boxes, std::string_view text, std::string detail = {}) {
  boxes.Show(TMessageBox{std::string(text), std::string(kErrorCaption), TBoxIcon::Warning, TBoxButtons::Ok,
                         TBoxAnswer::Ok, std::move(detail)});
}

bool IsThereButNoFile(TFileKind kind) { return kind != TFileKind::Missing && kind != TFileKind::Regular; }

// The checks name the trimmed text, the run opens the text as it stands: whatever is under the
// latter and is not a file counts first, then what is under the trimmed text. Blanks alone are
// the empty name, which names nothing, whatever a file named with blanks may hold.
TFileKind KindOfEither(IFileServices& files, const std::string& trimmed, std::string_view asOpened) {
  if (trimmed.empty()) return TFileKind::Missing;
  if (asOpened != trimmed) {
    const TFileKind kind = files.KindOf(std::string(asOpened));
    if (IsThereButNoFile(kind)) return kind;
  }
  return files.KindOf(trimmed);
}


bool IsSameFile(IFileServices& files, const std::string& source, const std::string& destination) {
  const auto sourceId = files.IdentityOf(source);
  const auto destinationId = files.IdentityOf(destination);
  return sourceId && destinationId && *sourceId == *destinationId;
}

}  // namespace

std::string_view TrimControlsAndBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

std::optional<TMessageBox> OpeningRefusalBox(const TRunSummary& summary) {
  std::string_view text;
  switch (summary.Refusal) {
    case TOpeningRefusal::SourceNotAFile:
    case TOpeningRefusal::SourceIsStandardStream: text = kSourceMissingText; break;
    case TOpeningRefusal::DestinationNotAFile:
    case TOpeningRefusal::DestinationIsStandardStream: text = kNoDestinationText; break;
    case TOpeningRefusal::DestinationIsSource: text = kSameFileText; break;
    case TOpeningRefusal::None:
    case TOpeningRefusal::SourceLocked:
    case TOpeningRefusal::DestinationLocked:
    case TOpeningRefusal::DestinationNotChecked: return std::nullopt;
  }
  return TMessageBox{std::string(text), std::string(kErrorCaption), TBoxIcon::Warning, TBoxButtons::Ok,
                     TBoxAnswer::Ok, summary.RefusalDetail};
}

bool AskToReplaceDestination(IMessageBoxes& boxes) {
  return boxes.Show(TMessageBox{std::string(kOverwriteText), std::string(kQuestionCaption), TBoxIcon::Question,
                                TBoxButtons::YesNo, TBoxAnswer::No, {}}) == TBoxAnswer::Yes;
}

TFilePairCheck ValidateFilePair(std::string_view sourceText, std::string_view destinationText, IMessageBoxes& boxes,
                                IFileServices& files, std::string_view unchosenPathText) {
  const std::string source(TrimControlsAndBlanks(sourceText));
  const std::string destination(TrimControlsAndBlanks(destinationText));
  if (source == destination) {
    Warn(boxes, kSamePathText);
    return {};
  }
  if (const TFileKind kind = KindOfEither(files, source, sourceText); kind != TFileKind::Regular) {
    std::string detail;
    if (source.empty()) detail = "an empty path names no file";
    if (kind != TFileKind::Missing) detail = NotARegularFileText("the source", kind);
    Warn(boxes, kSourceMissingText, std::move(detail));
    return {};
  }
  if (!unchosenPathText.empty() && destination == TrimControlsAndBlanks(unchosenPathText)) {
    Warn(boxes, kNoDestinationText);
    return {};
  }
  if (destination.empty()) {
    Warn(boxes, kNoDestinationText, "an empty path names no file");
    return {};
  }
  if (IsSameFile(files, source, destination)) {
    Warn(boxes, kSameFileText);
    return {};
  }
  // A folder or a device is no destination file: a run would fail on it, hang on it, or pour
  // the records into it, so it is refused like a destination that was never chosen.
  if (const TFileKind kind = KindOfEither(files, destination, destinationText); IsThereButNoFile(kind)) {
    Warn(boxes, kNoDestinationText, NotARegularFileText("the destination", kind));
    return {};
  }
  const std::string asOpened(destinationText);
  const bool existsAsOpened = files.FileExists(asOpened);
  // Asked before the question: the answer is about the file there now.
  const std::optional<TFileIdentity> found = existsAsOpened ? files.IdentityOf(asOpened) : std::nullopt;
  if ((existsAsOpened || files.FileExists(destination)) && !AskToReplaceDestination(boxes)) return {};
  return {true, existsAsOpened, found};
}

bool ValidateRules(const TRemapRule& rule1, const TRemapRule& rule2, IMessageBoxes& boxes) {
  if (IsStorableRuleTarget(rule1.ToValue) && IsStorableRuleTarget(rule2.ToValue)) return true;
  Warn(boxes, kRuleTargetText);
  return false;
}

std::optional<TRunSummary> RunAfterChecks(const TFilePairCheck& check, IMessageBoxes& boxes,
                                          const std::function<TRunSummary(TDestinationOpening)>& run) {
  const auto shownAsTheChecksShowIt = [&boxes](TRunSummary summary) -> std::optional<TRunSummary> {
    const std::optional<TMessageBox> box = OpeningRefusalBox(summary);
    if (!box) return summary;
    boxes.Show(*box);
    return std::nullopt;
  };
  TRunSummary summary = run(check.DestinationExists ? TDestinationOpening::Replace : TDestinationOpening::CreateNew);
  if (!summary.DestinationAppeared) return shownAsTheChecksShowIt(std::move(summary));
  if (!AskToReplaceDestination(boxes)) return std::nullopt;
  return shownAsTheChecksShowIt(run(TDestinationOpening::Replace));
}

}  // namespace tolmar
