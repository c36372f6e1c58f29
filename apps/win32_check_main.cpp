// The program tolmar-check on Windows: which of a folder's files goes with which converter, and
// what a run would do with it. It links every edition's record profile, as it reads them all.
#include "ui/win32/check_program.h"

int main() { return tolmar::win32::RunCheckProgram(); }
