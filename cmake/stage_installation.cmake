# The installed tree that an installer packs, for the scripts that make the MSI and the setup
# (cmake -P): the build's install rules run into a work folder beside the package, and the programs
# there are signed when the environment names a certificate (sign_windows.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/sign_windows.cmake")

# tolmar_stage_installation(PACKAGE BUILD_DIR OSSLSIGNCODE WORK STAGE): WORK set to a new, empty
# "NAME.files" folder beside PACKAGE (NAME: its file name without the last extension), STAGE to
# its "files" folder holding the installation of BUILD_DIR.
function(tolmar_stage_installation package build_dir osslsigncode work_variable stage_variable)
  get_filename_component(folder "${package}" DIRECTORY)
  get_filename_component(file_name "${package}" NAME)
  string(REGEX REPLACE "\\.[^.]*$" "" name "${file_name}")
  set(work "${folder}/${name}.files")
  set(stage "${work}/files")
  file(REMOVE_RECURSE "${work}")
  # The portable folder's note (component "portable") is no part of an installation.
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build_dir}" --prefix "${stage}" --strip
                          --component Unspecified
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install into ${stage} failed")
  endif()
  tolmar_sign_staged("${osslsigncode}" "${stage}")
  set(${work_variable} "${work}" PARENT_SCOPE)
  set(${stage_variable} "${stage}" PARENT_SCOPE)
endfunction()

# tolmar_staged_shortcut(ENTRY STAGE TARGET NAME): one Start-menu entry of the build's list,
# "TARGET|NAME", taken apart; its target must be among the files installed into STAGE.
function(tolmar_staged_shortcut entry stage target_variable name_variable)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 target)
  list(GET entry 1 name)
  if(NOT EXISTS "${stage}/${target}")
    message(FATAL_ERROR "the Start-menu entry \"${name}\" leads to ${target}, which is not installed")
  endif()
  set(${target_variable} "${target}" PARENT_SCOPE)
  set(${name_variable} "${name}" PARENT_SCOPE)
endfunction()
