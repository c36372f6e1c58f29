# Run by the target `msi` (cmake -P): installs the Windows build into a staging folder, describes
# every installed file for wixl, builds the MSI and writes the Start-menu names into it.
# TOLMAR_MSI_SETTINGS names the file of the build's settings (msi_settings.cmake); a -D given on
# the command line overrides one of them: TOLMAR_BUILD_DIR, TOLMAR_MSI (the file to make), TOLMAR_WIXL,
# TOLMAR_MSIBUILD, TOLMAR_MSI_VERSION, TOLMAR_MSI_MANUFACTURER, TOLMAR_MSI_ICON and
# TOLMAR_MSI_SHORTCUTS ("FILE|NAME" items joined by "<": the installed file and its menu name) and
# TOLMAR_OSSLSIGNCODE (the programs and the MSI signed when the environment names a certificate,
# cmake/sign_windows.cmake).
include("${TOLMAR_MSI_SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/stage_installation.cmake")
foreach(tool TOLMAR_WIXL TOLMAR_MSIBUILD)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "making the MSI needs wixl and msibuild (Debian packages wixl and msitools)")
  endif()
endforeach()

tolmar_stage_installation("${TOLMAR_MSI}" "${TOLMAR_BUILD_DIR}" "${TOLMAR_OSSLSIGNCODE}" work stage)

function(xml_escape variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# One component per file, keyed by the file; one folder element per installed folder.
file(GLOB_RECURSE installed RELATIVE "${stage}" "${stage}/*")
list(SORT installed)
set(folders ".")
foreach(path IN LISTS installed)
  get_filename_component(folder "${path}" DIRECTORY)
  if(folder STREQUAL "")
    continue()
  endif()
  if(folder MATCHES "/")
    message(FATAL_ERROR "the MSI knows one level of subfolders; ${path} lies deeper")
  endif()
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)

set(components "")
set(component_refs "")
set(folder_xml "")
foreach(folder IN LISTS folders)
  set(files_xml "")
  foreach(path IN LISTS installed)
    get_filename_component(file_folder "${path}" DIRECTORY)
    if(file_folder STREQUAL "")
      set(file_folder ".")
    endif()
    if(NOT file_folder STREQUAL folder)
      continue()
    endif()
    string(MD5 id "${path}")
    string(SUBSTRING "${id}" 0 20 id)
    xml_escape(source "files/${path}")  # wixl takes paths relative to the folder it runs in
    string(APPEND files_xml
      "          <Component Id=\"c${id}\" Guid=\"*\" Win64=\"yes\">\n"
      "            <File Id=\"f${id}\" Source=\"${source}\" KeyPath=\"yes\" />\n"
      "          </Component>\n")
    string(APPEND component_refs "      <ComponentRef Id=\"c${id}\" />\n")
  endforeach()
  if(folder STREQUAL ".")
    set(top_files "${files_xml}")
  else()
    xml_escape(name "${folder}")
    string(MD5 id "${folder}")
    string(SUBSTRING "${id}" 0 20 id)
    string(APPEND folder_xml "          <Directory Id=\"d${id}\" Name=\"${name}\">\n${files_xml}          </Directory>\n")
  endif()
endforeach()

# Shortcuts under placeholder names: this wixl writes only names of code page 1252 (a crash
# otherwise), so the Polish names go in after the database has been switched to code page 1250.
string(REPLACE "<" ";" shortcuts "${TOLMAR_MSI_SHORTCUTS}")
set(shortcut_xml "")
set(renames "")
set(number 0)
foreach(shortcut IN LISTS shortcuts)
  tolmar_staged_shortcut("${shortcut}" "${stage}" target name)
  math(EXPR number "${number} + 1")
  xml_escape(target_xml "${target}")
  string(APPEND shortcut_xml
    "            <Shortcut Id=\"s${number}\" Name=\"shortcut${number}\" Target=\"[INSTALLDIR]${target_xml}\""
    " WorkingDirectory=\"INSTALLDIR\" Icon=\"tolmar.ico\" />\n")
  if(name MATCHES "'")
    message(FATAL_ERROR "a Start-menu name cannot hold an apostrophe: ${name}")
  endif()
  list(APPEND renames -q "UPDATE Shortcut SET Name='${name}' WHERE Shortcut='s${number}'")
endforeach()

xml_escape(manufacturer "${TOLMAR_MSI_MANUFACTURER}")
file(COPY "${TOLMAR_MSI_ICON}" DESTINATION "${work}")
get_filename_component(icon "${TOLMAR_MSI_ICON}" NAME)
xml_escape(icon "${icon}")
file(WRITE "${work}/tolmar-converters.wxs" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Made by cmake/make_msi.cmake from the install rules; do not edit. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <!-- The upgrade code is the product's for ever: a newer version finds and replaces an older one. -->
  <Product Id=\"*\" Name=\"Konwertery Tolmar\" Language=\"1045\" Codepage=\"1250\" Version=\"${TOLMAR_MSI_VERSION}\"
           Manufacturer=\"${manufacturer}\" UpgradeCode=\"3e6b2d9a-5c1f-4b7e-8d2a-91f04c6a7b35\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Description=\"Konwertery Tolmar ${TOLMAR_MSI_VERSION}\" />
    <MajorUpgrade DowngradeErrorMessage=\"Zainstalowana jest nowsza wersja konwerterów Tolmar.\" />
    <Media Id=\"1\" Cabinet=\"files.cab\" EmbedCab=\"yes\" />
    <Icon Id=\"tolmar.ico\" SourceFile=\"${icon}\" />
    <Property Id=\"ARPPRODUCTICON\" Value=\"tolmar.ico\" />
    <Property Id=\"ARPNOMODIFY\" Value=\"1\" />
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"Konwertery Tolmar\">
${top_files}${folder_xml}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\">
        <Directory Id=\"MenuFolder\" Name=\"Konwertery Tolmar\">
          <Component Id=\"menu\" Guid=\"8b1f6c3e-2a47-4d95-b0e6-5c7a9d2e4f18\" Win64=\"yes\">
${shortcut_xml}            <RemoveFolder Id=\"MenuFolder\" On=\"uninstall\" />
            <RegistryValue Root=\"HKLM\" Key=\"Software\\Tolmar Converters\" Name=\"StartMenu\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\" />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"Converters\" Level=\"1\">
${component_refs}      <ComponentRef Id=\"menu\" />
    </Feature>
  </Product>
</Wix>
")

set(unfinished "${work}/unfinished.msi")
execute_process(COMMAND "${TOLMAR_WIXL}" -a x64 -o "${unfinished}" tolmar-converters.wxs
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl could not make the MSI from ${work}/tolmar-converters.wxs")
endif()
file(WRITE "${work}/_ForceCodepage.idt" "\n\n1250\t_ForceCodepage\n")
execute_process(COMMAND "${TOLMAR_MSIBUILD}" "${unfinished}" -i "${work}/_ForceCodepage.idt"
                RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND "${TOLMAR_MSIBUILD}" "${unfinished}" ${renames} RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msibuild could not write the Start-menu names into the MSI")
endif()
file(RENAME "${unfinished}" "${TOLMAR_MSI}")
get_filename_component(msi_file "${TOLMAR_MSI}" NAME)
tolmar_sign_package("${TOLMAR_OSSLSIGNCODE}" "${TOLMAR_MSI}" "${msi_file}")
