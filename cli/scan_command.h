// tolmar-convert --scan: which of a folder's files belongs to which program, as a list for scripts.
#pragma once

#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/convert_command.h"
#include "cli/options.h"
#include "inspection/folder_scan.h"

namespace tolmar::cli {

// The list's first line, its columns' names after "# ", separated by tabs as the lines are.
std::string ScanHeaderLine();
// One file's line: name, program, certainty, size, records, trailing bytes, first and last
// date (YYYY-MM-DD), copied, converted, stopping record and reason, "-" where there is nothing.
// The name shows its control characters as pictures, so that no name breaks a line or a column.
std::string ScanLine(const inspection::TCheckedFile& file);
// The header and a line per file, fitting and foreign together in the walk's order.
std::vector<std::string> ScanReport(const inspection::TFolderScan& scan);

// The whole --scan command: the list on standard output, a folder that cannot be listed on
// standard error. Exit status 0, 1, 2 when a standard stream writes to a file the scan lists
// (nothing is written then), or 128 + the signal that stopped it, also while the list was written.
int RunScanCommand(const TConvertOptions& options, TConsole& console, IFileServices& files,
                   const TCommandEnvironment& environment = {});

}  // namespace tolmar::cli
