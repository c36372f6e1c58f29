# Run by the target `setup` (cmake -P): installs the Windows build into a staging folder, writes the
# lists of files, Start-menu entries and desktop shortcuts that cmake/setup.nsi includes, and builds
# the setup with makensis. TOLMAR_SETUP_SETTINGS names the file of the build's settings
# (setup_settings.cmake); a -D given on the command line overrides one of them: TOLMAR_BUILD_DIR,
# TOLMAR_SETUP (the file to make), TOLMAR_MAKENSIS, TOLMAR_SETUP_VERSION, TOLMAR_SETUP_PUBLISHER,
# TOLMAR_SETUP_COPYRIGHT, TOLMAR_SETUP_ICON, TOLMAR_SETUP_SCRIPT, TOLMAR_SETUP_LICENCE,
# TOLMAR_SETUP_SHORTCUTS (as the MSI's: "FILE|NAME" items joined by "<") and TOLMAR_OSSLSIGNCODE
# (the programs, the uninstaller and the setup signed when the environment names a certificate).
cmake_policy(VERSION 3.20)  # an empty list element is the top folder
include("${TOLMAR_SETUP_SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/stage_installation.cmake")
if(NOT EXISTS "${TOLMAR_MAKENSIS}")
  message(FATAL_ERROR "making the setup needs makensis (Debian package nsis)")
endif()

tolmar_stage_installation("${TOLMAR_SETUP}" "${TOLMAR_BUILD_DIR}" "${TOLMAR_OSSLSIGNCODE}" work stage)

# A text inside an NSIS string: "$" is the start of a variable there.
function(nsis_escape variable text)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE "\"" "$\\\"" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# NAME written in the work folder as UTF-8 with a byte-order mark, as makensis needs it.
string(ASCII 239 187 191 byte_order_mark)
function(write_include name text)
  file(WRITE "${work}/${name}" "${byte_order_mark}; Made by cmake/make_setup.cmake; do not edit.\n${text}")
endfunction()

# Each file where the installation has it; removed one by one, so that the uninstaller never
# empties a folder the user chose wholesale.
file(GLOB_RECURSE installed RELATIVE "${stage}" "${stage}/*")
list(SORT installed)
set(folders "")
set(size 0)
foreach(path IN LISTS installed)
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
  file(SIZE "${stage}/${path}" bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
list(REMOVE_DUPLICATES folders)
math(EXPR size "(${size} + 1023) / 1024")
set(install_text "")
set(remove_text "")
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  nsis_escape(windows_folder "${windows_folder}")
  if(folder STREQUAL "")
    string(APPEND install_text "SetOutPath \"$INSTDIR\"\n")
  else()
    string(APPEND install_text "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
  endif()
  foreach(path IN LISTS installed)
    get_filename_component(file_folder "${path}" DIRECTORY)
    if(NOT file_folder STREQUAL folder)
      continue()
    endif()
    string(REPLACE "/" "\\" windows_path "${path}")
    nsis_escape(windows_path "${windows_path}")
    string(APPEND install_text "File \"files\\${windows_path}\"\n")
    string(APPEND remove_text "Delete \"$INSTDIR\\${windows_path}\"\n")
  endforeach()
endforeach()
# The deepest folders first.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(NOT folder STREQUAL "")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    nsis_escape(windows_folder "${windows_folder}")
    string(APPEND remove_text "RMDir \"$INSTDIR\\${windows_folder}\"\n")
  endif()
endforeach()
write_include(files.nsh "${install_text}")
write_include(remove-files.nsh "${remove_text}")

# The Start-menu entries, as the MSI names them, and a desktop shortcut for each program that the
# user may tick on the components page.
string(REPLACE "<" ";" shortcuts "${TOLMAR_SETUP_SHORTCUTS}")
set(menu_text "")
set(remove_menu_text "")
set(desktop_text "")
set(remove_desktop_text "")
foreach(shortcut IN LISTS shortcuts)
  tolmar_staged_shortcut("${shortcut}" "${stage}" target name)
  if(name MATCHES "[\\/:*?\"<>|]")
    message(FATAL_ERROR "a shortcut cannot be named ${name}: Windows does not allow the character")
  endif()
  nsis_escape(name "${name}")
  nsis_escape(target "${target}")
  string(APPEND menu_text "CreateShortCut \"$SMPROGRAMS\\$StartMenuFolder\\${name}.lnk\" \"$INSTDIR\\${target}\"\n")
  string(APPEND remove_menu_text "Delete \"$SMPROGRAMS\\$StartMenuFolder\\${name}.lnk\"\n")
  if(target MATCHES "\\.exe$")
    string(APPEND desktop_text "Section /o \"${name}\"\n  SetOutPath \"$INSTDIR\"\n"
                               "  CreateShortCut \"$DESKTOP\\${name}.lnk\" \"$INSTDIR\\${target}\"\nSectionEnd\n")
    string(APPEND remove_desktop_text "Delete \"$DESKTOP\\${name}.lnk\"\n")
  endif()
endforeach()
write_include(shortcuts.nsh "${menu_text}")
write_include(remove-shortcuts.nsh "${remove_menu_text}")
write_include(desktop.nsh "${desktop_text}")
write_include(remove-desktop.nsh "${remove_desktop_text}")

# The uninstaller is written by makensis while it builds the setup: signed then, through
# cmake/sign_file.cmake, so that it carries the signature inside the setup.
tolmar_signing(signing)
set(signing_text "")
if(signing)
  string(APPEND signing_text "!uninstfinalize '\"${CMAKE_COMMAND}\" -DTOLMAR_OSSLSIGNCODE=\"${TOLMAR_OSSLSIGNCODE}\""
                             " -DTOLMAR_SIGN_FILE=\"%1\" -P \"${CMAKE_CURRENT_LIST_DIR}/sign_file.cmake\"'\n")
endif()
write_include(signing.nsh "${signing_text}")

configure_file("${TOLMAR_SETUP_SCRIPT}" "${work}/setup.nsi" COPYONLY)
set(unfinished "${work}/unfinished-setup.exe")
execute_process(COMMAND "${TOLMAR_MAKENSIS}" -V2 -INPUTCHARSET UTF8
                        "-DVERSION=${TOLMAR_SETUP_VERSION}" "-DPUBLISHER=${TOLMAR_SETUP_PUBLISHER}"
                        "-DCOPYRIGHT=${TOLMAR_SETUP_COPYRIGHT}" "-DICON=${TOLMAR_SETUP_ICON}"
                        "-DLICENCE=${TOLMAR_SETUP_LICENCE}" "-DOUTFILE=${unfinished}" "-DINSTALLED_SIZE=${size}"
                        setup.nsi
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis could not make the setup from ${work}/setup.nsi")
endif()
get_filename_component(setup_file "${TOLMAR_SETUP}" NAME)
tolmar_sign_package("${TOLMAR_OSSLSIGNCODE}" "${unfinished}" "${setup_file}")
file(RENAME "${unfinished}" "${TOLMAR_SETUP}")
