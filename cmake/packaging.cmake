# Installing like any other program: the guide and the manual pages beside the programs, and the
# packages that `cpack` makes from the same install rules (Debian here, ZIP and MSI for Windows).
set(TOLMAR_PACKAGE_NAME tolmar-converters)
set(TOLMAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${TOLMAR_PACKAGE_NAME})
# The Debian package's Maintainer field: whoever builds the package for others sets their own.
set(TOLMAR_PACKAGE_MAINTAINER "Tolmar Converters Team <pakiety@konwertery-tolmar.pl>" CACHE STRING
    "Name and e-mail address in the Debian package's Maintainer field")
find_program(TOLMAR_GZIP gzip)

# The guide links its pictures as screenshots/NAME.png, so they keep that place beside it: in the
# documentation folder here, beside the programs in the one folder of the Windows build.
if(WIN32)
  set(TOLMAR_DOC_DIR .)
endif()

# The guide's source is Markdown; the pages a browser shows are built from it with cmark-gfm.
# Windows cannot show Markdown, so its folder holds the pages only.
find_program(TOLMAR_CMARK_GFM cmark-gfm)
set(TOLMAR_GUIDE_PAGES "")
if(TOLMAR_CMARK_GFM)
  foreach(guide IN ITEMS "przewodnik;pl" "guide-en;en")
    list(GET guide 0 name)
    list(GET guide 1 language)
    set(page ${PROJECT_BINARY_DIR}/guide/${name}.html)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DTOLMAR_CMARK=${TOLMAR_CMARK_GFM}
              -DTOLMAR_GUIDE_SOURCE=${PROJECT_SOURCE_DIR}/docs/${name}.md -DTOLMAR_GUIDE_OUTPUT=${page}
              -DTOLMAR_GUIDE_LANGUAGE=${language} -P ${PROJECT_SOURCE_DIR}/cmake/guide_to_html.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/${name}.md ${PROJECT_SOURCE_DIR}/cmake/guide_to_html.cmake
      COMMENT "The guide ${name}.md as a page" VERBATIM)
    list(APPEND TOLMAR_GUIDE_PAGES ${page})
  endforeach()
  add_custom_target(tolmar_guide ALL DEPENDS ${TOLMAR_GUIDE_PAGES})
  install(FILES ${TOLMAR_GUIDE_PAGES} DESTINATION ${TOLMAR_DOC_DIR})
else()
  message(WARNING "cmark-gfm (Debian package cmark-gfm) was not found: the guide is installed as "
                  "Markdown only, without the pages a browser shows and without its menu entry")
endif()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/przewodnik.md ${PROJECT_SOURCE_DIR}/docs/guide-en.md
          DESTINATION ${TOLMAR_DOC_DIR})
endif()
file(GLOB TOLMAR_GUIDE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)
install(FILES ${TOLMAR_GUIDE_PICTURES} DESTINATION ${TOLMAR_DOC_DIR}/screenshots)

get_property(TOLMAR_WINDOW_PROGRAMS GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS)
if(UNIX AND NOT APPLE)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc)
  # Debian's place for the licence and the package's history; manual pages compressed, without
  # a time stamp, so that the same sources give the same package.
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${TOLMAR_DOC_DIR})
  set(TOLMAR_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
    COMMAND ${TOLMAR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog VERBATIM)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${TOLMAR_DOC_DIR})
  if(TARGET tolmar-convert)
    list(APPEND TOLMAR_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/doc/tolmar-convert.1.gz)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/tolmar-convert.1.gz
      COMMAND ${TOLMAR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/tolmar-convert.1 > ${PROJECT_BINARY_DIR}/doc/tolmar-convert.1.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/tolmar-convert.1 VERBATIM)
    install(FILES ${PROJECT_BINARY_DIR}/doc/tolmar-convert.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(TARGET tolmar-check)
    list(APPEND TOLMAR_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/doc/tolmar-check.1.gz)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/tolmar-check.1.gz
      COMMAND ${TOLMAR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/tolmar-check.1 > ${PROJECT_BINARY_DIR}/doc/tolmar-check.1.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/tolmar-check.1 VERBATIM)
    install(FILES ${PROJECT_BINARY_DIR}/doc/tolmar-check.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  add_custom_target(tolmar_compressed_docs ALL DEPENDS ${TOLMAR_COMPRESSED_DOCS})

  # A manual page for each window program, written when installing: it names the guide where that
  # installation puts it. What each program converts, and how a later record changes, are its row's
  # of documents/editions.def (cmake/editions.cmake).
  foreach(program IN LISTS TOLMAR_WINDOW_PROGRAMS)
    set(what "${TOLMAR_EDITION_${program}_MANUAL_WHAT}")
    set(change "${TOLMAR_EDITION_${program}_MANUAL_CHANGE}")
    set(rules "${TOLMAR_EDITION_${program}_MANUAL_RULES_STEP}")
    set(menu_name "${TOLMAR_EDITION_${program}_MENU_NAME}")
    install(CODE "
      set(TOLMAR_MAN_TEMPLATE \"${PROJECT_SOURCE_DIR}/docs/window-program.1.in\")
      set(TOLMAR_MAN_STAGING_DIR \"${PROJECT_BINARY_DIR}/doc/man\")
      set(TOLMAR_MAN_PROGRAM \"${program}\")
      set(TOLMAR_MAN_WHAT \"${what}\")
      set(TOLMAR_MAN_CHANGE \"${change}\")
      set(TOLMAR_MAN_RULES \"${rules}\")
      set(TOLMAR_MAN_MENU_NAME \"${menu_name}\")
      set(TOLMAR_MAN_VERSION \"${PROJECT_VERSION}\")
      set(TOLMAR_MAN_DOCDIR \"${TOLMAR_DOC_DIR}\")
      set(TOLMAR_MAN_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
      set(TOLMAR_GZIP \"${TOLMAR_GZIP}\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/install_manual_page.cmake\")")
  endforeach()

  # The guide's own menu entry, opening the Polish page in the user's browser.
  if(TOLMAR_GUIDE_PAGES AND TOLMAR_WINDOW_PROGRAMS)
    install(CODE "
      set(TOLMAR_ENTRY_TEMPLATE \"${PROJECT_SOURCE_DIR}/apps/desktop/tolmar-converters-guide.desktop.in\")
      set(TOLMAR_ENTRY_STAGING_DIR \"${PROJECT_BINARY_DIR}/apps/desktop\")
      set(TOLMAR_ENTRY_PROGRAM \"tolmar-converters-guide\")
      set(TOLMAR_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
      set(TOLMAR_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
      set(TOLMAR_ENTRY_GUIDE_DIR \"${TOLMAR_DOC_DIR}\")
      set(TOLMAR_ENTRY_GUIDE \"przewodnik.html\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake\")")
    # Why two of lintian's warnings do not apply to this package.
    install(FILES ${PROJECT_SOURCE_DIR}/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${TOLMAR_PACKAGE_NAME})
  endif()
endif()

set(CPACK_PACKAGE_NAME ${TOLMAR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TOLMAR_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TOLMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLMAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Tolmar 2.00 document files for Tolmar 3.00 (VAT rates)")
# Debian shows each line of the long description as written: under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Seven programs prepare the document files of the accounting program\n"
    "Tolmar 2.00 for Tolmar 3.00 after the change of the VAT rates to 23% and 8%.\n"
    "Five converter windows each copy one kind of record file (purchase\n"
    "registers, inter-warehouse documents, sales documents) into a new file:\n"
    "records dated before a cut-off date unchanged, later records with their VAT\n"
    "rate identifiers replaced. The source file is never changed. The window\n"
    "tolmar-check tells which file of a folder goes with which converter and what\n"
    "a conversion would do with it. tolmar-convert converts on the command line.\n"
    "Each window has a menu entry, and so has the user guide (Polish, English).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# A Debian revision: the package's own history is changelog.Debian.gz, and debian/changelog's
# first entry names this version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generator_options.cmake)

set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt 6 of Debian 12 and the font with Arial's widths that keeps the labels inside the window.
# xdg-open, from xdg-utils, opens the guide from its menu entry.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), fonts-liberation2, xdg-utils")
# Qt's own buttons and the file dialog in the user's language (Tak/Nie in Polish).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Files 0644 and folders 0755 whatever the build machine's umask, as Debian expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_packaging.cmake)
endif()
include(CPack)

# The package and a plain installation hold everything they promise; a Debian system is needed
# to read the package, and the programs must have been built.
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
  add_test(NAME packaging_licence COMMAND bash ${TOLMAR_PACKAGING_TEST} licence ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging_install_prefix packaging_run_script_editions packaging_guide_messages packaging_licence
                       PROPERTIES TIMEOUT 120 LABELS packaging)
  # Both installations write the build tree's install_manifest.txt.
  set_tests_properties(packaging_install_prefix PROPERTIES RESOURCE_LOCK tolmar_install_manifest)
  if(TOLMAR_DPKG_DEB)
    set_tests_properties(packaging_deb PROPERTIES TIMEOUT 300 LABELS packaging RESOURCE_LOCK tolmar_install_manifest)
  endif()
endif()
