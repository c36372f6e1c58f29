// The entry of each of the five Qt window programs; TOLMAR_PROGRAM_NAME names its edition.
#include "ui/model/window_editions.h"
#include "ui/qt/window_program.h"

// A copy of its own row, so that no other edition's record profile is linked into the program.
constexpr tolmar::TWindowEdition kEdition = tolmar::WindowEdition(TOLMAR_PROGRAM_NAME);

int main(int, char* argv[]) { return tolmar::RunWindowProgram(argv[0], kEdition); }
