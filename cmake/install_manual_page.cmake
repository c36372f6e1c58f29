# Run by `cmake --install` (and by cpack): writes the manual page of one window program, naming the
# guide where this installation really puts it, and installs it compressed as man(1) expects.
# Set by the caller: TOLMAR_MAN_TEMPLATE, TOLMAR_MAN_STAGING_DIR, TOLMAR_MAN_PROGRAM, TOLMAR_MAN_WHAT,
# TOLMAR_MAN_CHANGE, TOLMAR_MAN_RULES, TOLMAR_MAN_MENU_NAME, TOLMAR_MAN_VERSION,
# TOLMAR_MAN_DOCDIR, TOLMAR_MAN_MANDIR, TOLMAR_GZIP.
include("${CMAKE_CURRENT_LIST_DIR}/installed_path.cmake")

tolmar_under_prefix(guide_dir "${TOLMAR_MAN_DOCDIR}")
# roff reads a backslash as an escape and "-" as a hyphen; a minus sign is "\-".
string(REPLACE "\\" "\\e" TOLMAR_MAN_GUIDE_DIR "${guide_dir}")
string(REPLACE "-" "\\-" TOLMAR_MAN_GUIDE_DIR "${TOLMAR_MAN_GUIDE_DIR}")
string(REPLACE "-" "\\-" TOLMAR_MAN_NAME "${TOLMAR_MAN_PROGRAM}")
string(TOUPPER "${TOLMAR_MAN_PROGRAM}" TOLMAR_MAN_TITLE)

string(MD5 staging "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(page "${TOLMAR_MAN_STAGING_DIR}/${staging}/${TOLMAR_MAN_PROGRAM}.1")
configure_file("${TOLMAR_MAN_TEMPLATE}" "${page}" @ONLY)
# -n: no name or time stamp inside, so the same page compresses to the same bytes.
execute_process(COMMAND "${TOLMAR_GZIP}" -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
tolmar_under_prefix(man_dir "${TOLMAR_MAN_MANDIR}/man1")
file(INSTALL DESTINATION "${man_dir}" TYPE FILE FILES "${page}.gz")
