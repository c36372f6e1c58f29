// The program tolmar-check: which of a folder's files goes with which converter, and what a run
// would do with it. It links every edition's record profile, as it reads them all.
#include "ui/qt/check_program.h"

int main(int argc, char* argv[]) { return tolmar::RunCheckProgram(argc, argv); }
