// The program purchase-convert-export.
#include "ui/model/window_editions.h"
#include "ui/qt/window_program.h"

// A copy of its own row, so that no other edition's record profile is linked into the program.
constexpr tolmar::TWindowEdition kEdition = tolmar::WindowEdition("purchase-convert-export");

int main(int, char* argv[]) { return tolmar::RunWindowProgram(argv[0], kEdition); }
