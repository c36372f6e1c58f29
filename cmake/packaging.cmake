# Installing like any other program: the guide and the manual page beside the programs, and the
# Debian package that `cpack -G DEB` makes from the same install rules.
set(TOLMAR_PACKAGE_NAME tolmar-converters)
set(TOLMAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${TOLMAR_PACKAGE_NAME})

# The guide links its pictures as screenshots/NAME.png, so they keep that place beside it: in the
# documentation folder here, beside the programs in the one folder of the Windows build.
if(WIN32)
  set(TOLMAR_DOC_DIR .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/przewodnik.md ${PROJECT_SOURCE_DIR}/docs/guide-en.md
        DESTINATION ${TOLMAR_DOC_DIR})
file(GLOB TOLMAR_GUIDE_PICTURES ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)
install(FILES ${TOLMAR_GUIDE_PICTURES} DESTINATION ${TOLMAR_DOC_DIR}/screenshots)
if(UNIX AND TARGET tolmar-convert)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tolmar-convert.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME ${TOLMAR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolmar converters")
set(CPACK_PACKAGE_CONTACT "Tolmar converters <tolmar-converters@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tolmar 2.00 document files for Tolmar 3.00 after the VAT rate change")
set(CPACK_PACKAGE_DESCRIPTION
    "Five window programs (purchase-convert, purchase-convert-export, transfer-convert, sales-convert,\n"
    "sales-convert-export) and the command-line converter tolmar-convert. Each copies one kind of\n"
    "Tolmar 2.00 record file into a new file: records dated before a cut-off date unchanged, later\n"
    "records with their VAT rate identifiers replaced. The source file is never changed.\n"
    "The user guide, in Polish and English, is in /usr/share/doc/${TOLMAR_PACKAGE_NAME}.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generator_options.cmake)

set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt 6 of Debian 12 and the font with Arial's widths that keeps the labels inside the window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), fonts-liberation2")
# Qt's own buttons and the file dialog in the user's language (Tak/Nie in Polish).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

# The package and a plain installation hold everything they promise; a Debian system is needed
# to read the package, and the programs must have been built.
get_property(TOLMAR_WINDOW_PROGRAMS GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS)
if(TOLMAR_BUILD_TESTS AND UNIX AND NOT APPLE AND TARGET tolmar-convert AND TOLMAR_WINDOW_PROGRAMS)
  find_program(TOLMAR_DPKG_DEB dpkg-deb)
  set(TOLMAR_PACKAGING_TEST ${PROJECT_SOURCE_DIR}/tests/packaging/packaging_test.sh)
  add_test(NAME packaging_install_prefix
           COMMAND bash ${TOLMAR_PACKAGING_TEST} install ${PROJECT_BINARY_DIR} ${TOLMAR_WINDOW_PROGRAMS})
  if(TOLMAR_DPKG_DEB)
    add_test(NAME packaging_deb
             COMMAND bash ${TOLMAR_PACKAGING_TEST} deb ${PROJECT_BINARY_DIR} ${TOLMAR_WINDOW_PROGRAMS})
  endif()
  add_test(NAME packaging_run_script_editions
           COMMAND bash ${TOLMAR_PACKAGING_TEST} run-script ${PROJECT_SOURCE_DIR} ${TOLMAR_WINDOW_PROGRAMS})
  add_test(NAME packaging_guide_messages COMMAND bash ${TOLMAR_PACKAGING_TEST} guide ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging_install_prefix packaging_run_script_editions packaging_guide_messages
                       PROPERTIES TIMEOUT 120 LABELS packaging)
  # Both installations write the build tree's install_manifest.txt.
  set_tests_properties(packaging_install_prefix PROPERTIES RESOURCE_LOCK tolmar_install_manifest)
  if(TOLMAR_DPKG_DEB)
    set_tests_properties(packaging_deb PROPERTIES TIMEOUT 300 LABELS packaging RESOURCE_LOCK tolmar_install_manifest)
  endif()
endif()
