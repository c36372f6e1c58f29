# The two packages of the Windows build, both from the install rules of the one folder:
# `cpack -G ZIP` makes the portable tolmar-converters-VERSION-win64.zip, the target `msi` makes
# tolmar-converters-VERSION-x64.msi with wixl (Debian package wixl) and msibuild (msitools).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${TOLMAR_PACKAGE_NAME}-${PROJECT_VERSION}-win64)

# CZYTAJ.txt, for the portable folder only: Notepad of every Windows version reads it right as
# UTF-8 with a byte-order mark and Windows line ends.
set(TOLMAR_README_SOURCE ${PROJECT_SOURCE_DIR}/docs/CZYTAJ.txt.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOLMAR_README_SOURCE})
file(READ ${TOLMAR_README_SOURCE} readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${PROJECT_BINARY_DIR}/CZYTAJ.txt "${byte_order_mark}${readme}")
install(FILES ${PROJECT_BINARY_DIR}/CZYTAJ.txt DESTINATION . COMPONENT portable)

# The MSI: the same install rules, staged without the portable folder's note, then described
# for wixl. The Start-menu names are those of the Linux menu entries.
find_program(TOLMAR_WIXL wixl)
find_program(TOLMAR_MSIBUILD msibuild)
get_property(window_programs GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS)
set(shortcuts "")
foreach(program IN LISTS window_programs)
  file(STRINGS ${PROJECT_SOURCE_DIR}/apps/desktop/${program}.desktop.in menu_name
       REGEX "^Name=" LIMIT_COUNT 1 ENCODING UTF-8)
  string(REGEX REPLACE "^Name=" "" menu_name "${menu_name}")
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
file(WRITE ${TOLMAR_MSI_SETTINGS} "# Written by cmake/windows_packaging.cmake; a -D on the command line wins.\n")
foreach(setting IN ITEMS
        "TOLMAR_BUILD_DIR|${PROJECT_BINARY_DIR}" "TOLMAR_MSI|${TOLMAR_MSI}" "TOLMAR_WIXL|${TOLMAR_WIXL}"
        "TOLMAR_MSIBUILD|${TOLMAR_MSIBUILD}" "TOLMAR_MSI_VERSION|${PROJECT_VERSION}"
        "TOLMAR_MSI_MANUFACTURER|${TOLMAR_VENDOR}" "TOLMAR_MSI_ICON|${PROJECT_SOURCE_DIR}/ui/win32/tolmar-convert.ico"
        "TOLMAR_MSI_SHORTCUTS|${shortcuts}")
  string(FIND "${setting}" "|" bar)
  string(SUBSTRING "${setting}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${setting}" ${bar} -1 value)
  file(APPEND ${TOLMAR_MSI_SETTINGS} "if(NOT DEFINED ${name})\n  set(${name} [==[${value}]==])\nendif()\n")
endforeach()
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -DTOLMAR_MSI_SETTINGS=${TOLMAR_MSI_SETTINGS} -P ${PROJECT_SOURCE_DIR}/cmake/make_msi.cmake
  COMMENT "Making ${TOLMAR_PACKAGE_NAME}-${PROJECT_VERSION}-x64.msi" VERBATIM)
add_dependencies(msi ${window_programs} tolmar-convert)
if(TARGET tolmar_guide)
  add_dependencies(msi tolmar_guide)
endif()
