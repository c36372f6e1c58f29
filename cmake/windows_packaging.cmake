# The three packages of the Windows build, all from the install rules of the one folder:
# `cpack -G ZIP` makes the portable tolmar-converters-VERSION-win64.zip, the target `msi` makes
# tolmar-converters-VERSION-x64.msi with wixl (Debian package wixl) and msibuild (msitools), the
# target `setup` makes the installer with a wizard, tolmar-converters-VERSION-setup.exe, with
# makensis (Debian package nsis). Each signs its programs and itself when the build's environment
# names the publisher's certificate (cmake/sign_windows.cmake).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${TOLMAR_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
find_program(TOLMAR_OSSLSIGNCODE osslsigncode)
set(CPACK_TOLMAR_OSSLSIGNCODE "${TOLMAR_OSSLSIGNCODE}")
set(CPACK_TOLMAR_SIGNING "${PROJECT_SOURCE_DIR}/cmake/sign_windows.cmake")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/sign_cpack_stage.cmake)

# tolmar_windows_text(SOURCE NAME): SOURCE (UTF-8, its @VARIABLES@ filled in) written as
# NAME in the build folder the way Notepad of every Windows version reads it right: UTF-8 with a
# byte-order mark and Windows line ends.
function(tolmar_windows_text source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${PROJECT_BINARY_DIR}/${name} "${byte_order_mark}${text}")
endfunction()

# CZYTAJ.txt, for the portable folder only.
tolmar_windows_text(${PROJECT_SOURCE_DIR}/docs/CZYTAJ.txt.in CZYTAJ.txt)
install(FILES ${PROJECT_BINARY_DIR}/CZYTAJ.txt DESTINATION . COMPONENT portable)
# The licence (LICENSE.txt, the terms of debian/copyright in Polish and English) beside the
# programs in every package; the setup shows it before installing.
tolmar_windows_text(${PROJECT_SOURCE_DIR}/LICENSE.txt LICENCJA.txt)
install(FILES ${PROJECT_BINARY_DIR}/LICENCJA.txt DESTINATION .)

# tolmar_write_settings(FILE NAME|VALUE...): the settings of a package target as a CMake file that
# its script includes; a -D on that script's command line wins (the tests make a higher version
# that way).
function(tolmar_write_settings settings_file)
  file(WRITE ${settings_file} "# Written by cmake/windows_packaging.cmake; a -D on the command line wins.\n")
  foreach(setting IN LISTS ARGN)
    string(FIND "${setting}" "|" bar)
    string(SUBSTRING "${setting}" 0 ${bar} name)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${setting}" ${bar} -1 value)
    file(APPEND ${settings_file} "if(NOT DEFINED ${name})\n  set(${name} [==[${value}]==])\nendif()\n")
  endforeach()
endfunction()

# tolmar_add_installer_target(TARGET SETTINGS_VARIABLE SCRIPT PACKAGE): the target that runs
# cmake/SCRIPT with the settings file named by SETTINGS_VARIABLE, after the programs and the guide
# it packs are built, to make PACKAGE.
function(tolmar_add_installer_target target settings_variable script package)
  get_filename_component(package_name "${package}" NAME)
  get_property(programs GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -D${settings_variable}=${${settings_variable}} -P ${PROJECT_SOURCE_DIR}/cmake/${script}
    COMMENT "Making ${package_name}" VERBATIM)
  add_dependencies(${target} ${programs} tolmar-convert)
  if(TARGET tolmar-check)
    add_dependencies(${target} tolmar-check)
  endif()
  if(TARGET tolmar_guide)
    add_dependencies(${target} tolmar_guide)
  endif()
endfunction()

# The MSI and the setup: the same install rules, staged without the portable folder's note. Their
# Start-menu names are those of the Linux menu entries.
find_program(TOLMAR_WIXL wixl)
find_program(TOLMAR_MSIBUILD msibuild)
find_program(TOLMAR_MAKENSIS makensis)
get_property(window_programs GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS)
# The check window after the five converters: their desktop shortcuts keep their rows in the setup.
if(TARGET tolmar-check)
  list(APPEND window_programs tolmar-check)
endif()
set(shortcuts "")
# A converter's name is its row's of documents/editions.def; tolmar-check's, its desktop entry's.
foreach(program IN LISTS window_programs)
  set(menu_name "${TOLMAR_EDITION_${program}_MENU_NAME}")
  if(program STREQUAL "tolmar-check")
    file(STRINGS ${PROJECT_SOURCE_DIR}/apps/desktop/${program}.desktop.in menu_name
         REGEX "^Name=" LIMIT_COUNT 1 ENCODING UTF-8)
    string(REGEX REPLACE "^Name=" "" menu_name "${menu_name}")
  endif()
  list(APPEND shortcuts "${program}.exe|${menu_name}")
endforeach()
file(STRINGS ${PROJECT_SOURCE_DIR}/apps/desktop/tolmar-converters-guide.desktop.in guide_name
     REGEX "^Name=" LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^Name=" "" guide_name "${guide_name}")
list(APPEND shortcuts "przewodnik.html|${guide_name}")
string(REPLACE ";" "<" shortcuts "${shortcuts}")  # one value

# The settings of the MSI, in a file of their own: scripts/test-windows-packages.sh makes a
# second MSI of a higher version from them to test the upgrade.
set(TOLMAR_MSI ${PROJECT_BINARY_DIR}/${TOLMAR_PACKAGE_NAME}-${PROJECT_VERSION}-x64.msi)
set(TOLMAR_MSI_SETTINGS ${PROJECT_BINARY_DIR}/msi_settings.cmake)
tolmar_write_settings(${TOLMAR_MSI_SETTINGS}
  "TOLMAR_BUILD_DIR|${PROJECT_BINARY_DIR}" "TOLMAR_MSI|${TOLMAR_MSI}" "TOLMAR_WIXL|${TOLMAR_WIXL}"
  "TOLMAR_MSIBUILD|${TOLMAR_MSIBUILD}" "TOLMAR_MSI_VERSION|${PROJECT_VERSION}"
  "TOLMAR_MSI_MANUFACTURER|${TOLMAR_VENDOR}" "TOLMAR_MSI_ICON|${PROJECT_SOURCE_DIR}/ui/win32/tolmar-convert.ico"
  "TOLMAR_MSI_SHORTCUTS|${shortcuts}" "TOLMAR_OSSLSIGNCODE|${TOLMAR_OSSLSIGNCODE}")
tolmar_add_installer_target(msi TOLMAR_MSI_SETTINGS make_msi.cmake ${TOLMAR_MSI})

# The setup, from the same staged installation: cmake/make_setup.cmake writes the file lists and
# the Start-menu entries for the NSIS script cmake/setup.nsi and runs makensis. Its settings are
# in a file of their own for the same reason as the MSI's.
set(TOLMAR_SETUP ${PROJECT_BINARY_DIR}/${TOLMAR_PACKAGE_NAME}-${PROJECT_VERSION}-setup.exe)
set(TOLMAR_SETUP_SETTINGS ${PROJECT_BINARY_DIR}/setup_settings.cmake)
tolmar_write_settings(${TOLMAR_SETUP_SETTINGS}
  "TOLMAR_BUILD_DIR|${PROJECT_BINARY_DIR}" "TOLMAR_SETUP|${TOLMAR_SETUP}" "TOLMAR_MAKENSIS|${TOLMAR_MAKENSIS}"
  "TOLMAR_SETUP_VERSION|${PROJECT_VERSION}" "TOLMAR_SETUP_PUBLISHER|${TOLMAR_VENDOR}"
  "TOLMAR_SETUP_COPYRIGHT|${TOLMAR_COPYRIGHT}"
  "TOLMAR_SETUP_ICON|${PROJECT_SOURCE_DIR}/ui/win32/tolmar-convert.ico"
  "TOLMAR_SETUP_SCRIPT|${PROJECT_SOURCE_DIR}/cmake/setup.nsi" "TOLMAR_SETUP_LICENCE|${PROJECT_BINARY_DIR}/LICENCJA.txt"
  "TOLMAR_SETUP_SHORTCUTS|${shortcuts}" "TOLMAR_OSSLSIGNCODE|${TOLMAR_OSSLSIGNCODE}")
tolmar_add_installer_target(setup TOLMAR_SETUP_SETTINGS make_setup.cmake ${TOLMAR_SETUP})
