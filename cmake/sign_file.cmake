# Signs one file (cmake -P, -DTOLMAR_SIGN_FILE=FILE -DTOLMAR_OSSLSIGNCODE=PATH) with the certificate
# the environment names (cmake/sign_windows.cmake): makensis runs it on the uninstaller it writes.
include("${CMAKE_CURRENT_LIST_DIR}/sign_windows.cmake")
get_filename_component(folder "${TOLMAR_SIGN_FILE}" DIRECTORY)
tolmar_sign("${TOLMAR_OSSLSIGNCODE}" "${folder}" "${TOLMAR_SIGN_FILE}")
