# Run by cpack before it packs the ZIP (CPACK_PRE_BUILD_SCRIPTS): the staged programs signed when
# the build's environment names the publisher's certificate (cmake/sign_windows.cmake); the ZIP
# itself carries no signature.
include("${CPACK_TOLMAR_SIGNING}")
tolmar_sign_staged("${CPACK_TOLMAR_OSSLSIGNCODE}" "${CPACK_TEMPORARY_DIRECTORY}")
tolmar_sign_package("${CPACK_TOLMAR_OSSLSIGNCODE}" "" "${CPACK_PACKAGE_FILE_NAME}.zip")
