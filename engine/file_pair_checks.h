// The checks on the chosen file pair before a run, with the boxes they show.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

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
inline constexpr std::string_view kSourceMissingText = "Plik żródłowy nie istenieje. Popraw.";
inline constexpr std::string_view kOverwriteText =
    "Plik docelowy już istnieje. \r\nKontynuowanie spowoduje jego zastąpienie.\r\n\r\n"
    "Czy na pewno chcesz rozpocząc konwersję?";
// Two different texts that name one file (a link, "..", another spelling): creating the
// destination would empty the source before it is read.
inline constexpr std::string_view kSameFileText = "Plik źródłowy i docelowy to ten sam plik!";
// The destination label still shows its placeholder: no file of that name is ever created.
inline constexpr std::string_view kNoDestinationText = "Nie wskazano pliku docelowego!";

// Removes leading and trailing characters with codes 0 to 32.
std::string_view TrimControlsAndBlanks(std::string_view text);

// Runs the checks in order, shows the first failure's box, and answers whether the run may
// start. Nothing is opened or created. unchosenPathText is what a path shows before the user
// chose a file (empty when the front end has no such text).
bool ValidateFilePair(std::string_view sourceText, std::string_view destinationText, IMessageBoxes& boxes,
                      IFileServices& files, std::string_view unchosenPathText = {});

}  // namespace tolmar
