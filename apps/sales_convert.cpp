// The program sales-convert.
#include "apps/window_editions.h"
#include "ui/window_program.h"

// Runs the shared window program with the sales edition, returning its status.
int main(int, char* argv[]) { return tolmar::RunWindowProgram(argv[0], tolmar::kSalesConvert); }
