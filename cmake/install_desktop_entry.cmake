# Run by `cmake --install` (and by cpack): writes one menu entry whose Exec names the installed
# program (or the installed guide) by its absolute path, then installs it. Set by the caller:
# TOLMAR_ENTRY_TEMPLATE, TOLMAR_ENTRY_STAGING_DIR, TOLMAR_ENTRY_PROGRAM (the entry's name),
# TOLMAR_ENTRY_BINDIR, TOLMAR_ENTRY_DATADIR; for a converter's entry (apps/desktop/converter.desktop.in)
# TOLMAR_ENTRY_NAME and TOLMAR_ENTRY_COMMENT, its row's menu name and comment; for the guide's own
# entry TOLMAR_ENTRY_GUIDE_DIR and TOLMAR_ENTRY_GUIDE (the page's folder and name).

include("${CMAKE_CURRENT_LIST_DIR}/installed_path.cmake")

# Menus find the icon by name in the usual data folders; under any other prefix the entry names
# the scalable picture by its path, which fits every size.
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(SET prefix NORMALIZE "${prefix}/")
set(TOLMAR_DESKTOP_ICON tolmar-convert)
if(NOT prefix STREQUAL "/usr/" AND NOT prefix STREQUAL "/usr/local/" AND NOT prefix STREQUAL "$ENV{HOME}/.local/")
  set(TOLMAR_DESKTOP_ICON "${prefix}${TOLMAR_ENTRY_DATADIR}/icons/hicolor/scalable/apps/tolmar-convert.svg")
endif()

# An Exec value is split at blanks and reads "%" as a field code; a path with such characters
# goes in double quotes, inside which ", `, $ and \ take a backslash. Each backslash is then
# doubled once more, as every string value of a desktop entry reads "\\" as one backslash.
function(tolmar_exec_argument variable path)
  set(argument "${path}")
  string(REPLACE "%" "%%" argument "${argument}")
  if(argument MATCHES "[^A-Za-z0-9_./+,:@=-]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  set(${variable} "${argument}" PARENT_SCOPE)
endfunction()

tolmar_under_prefix(program_path "${TOLMAR_ENTRY_BINDIR}/${TOLMAR_ENTRY_PROGRAM}")
tolmar_exec_argument(TOLMAR_DESKTOP_EXEC "${program_path}")
if(TOLMAR_ENTRY_GUIDE)
  tolmar_under_prefix(guide_path "${TOLMAR_ENTRY_GUIDE_DIR}/${TOLMAR_ENTRY_GUIDE}")
  tolmar_exec_argument(TOLMAR_DESKTOP_GUIDE "${guide_path}")
endif()

# Each installation stages its own copy: a package may be made while another prefix is installed.
string(MD5 staging "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staged "${TOLMAR_ENTRY_STAGING_DIR}/${staging}/${TOLMAR_ENTRY_PROGRAM}.desktop")
configure_file("${TOLMAR_ENTRY_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TOLMAR_ENTRY_DATADIR}/applications" TYPE FILE FILES "${staged}")
