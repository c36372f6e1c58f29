// The checks on the file pair, in the order the user meets them.
#include "file_pair_checks.h"

namespace tolmar {

namespace {

void Warn(IMessageBoxes& boxes, std::string_view text) {
  boxes.Show(TMessageBox{std::string(text), std::string(kErrorCaption), TBoxIcon::Warning, TBoxButtons::Ok,
                         TBoxAnswer::Ok});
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

bool ValidateFilePair(std::string_view sourceText, std::string_view destinationText, IMessageBoxes& boxes,
                      IFileServices& files, std::string_view unchosenPathText) {
  const std::string source(TrimControlsAndBlanks(sourceText));
  const std::string destination(TrimControlsAndBlanks(destinationText));
  if (source == destination) {
    Warn(boxes, kSamePathText);
    return false;
  }
  if (!files.FileExists(source)) {
    Warn(boxes, kSourceMissingText);
    return false;
  }
  if (!unchosenPathText.empty() && destination == TrimControlsAndBlanks(unchosenPathText)) {
    Warn(boxes, kNoDestinationText);
    return false;
  }
  if (IsSameFile(files, source, destination)) {
    Warn(boxes, kSameFileText);
    return false;
  }
  if (files.FileExists(destination)) {
    const TBoxAnswer answer = boxes.Show(TMessageBox{std::string(kOverwriteText), std::string(kQuestionCaption),
                                                     TBoxIcon::Question, TBoxButtons::YesNo, TBoxAnswer::No});
    if (answer != TBoxAnswer::Yes) return false;
  }
  return true;
}

}  // namespace tolmar
