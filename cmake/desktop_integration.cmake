# Menu entries and icons of the window programs (included by apps/, which names the programs).
# The entries are written when installing, not when configuring: `Exec` then names the program
# under the prefix it is really installed to (`cmake --install --prefix`, or /usr in the package),
# so a menu starts it even where that folder is not on the PATH.
set_property(GLOBAL PROPERTY TOLMAR_WINDOW_PROGRAMS ${TOLMAR_WINDOW_PROGRAMS})  # for the packaging tests
if(NOT UNIX OR APPLE)
  return()
endif()

# The five converters share one template, filled in from their rows of documents/editions.def;
# tolmar-check has an entry of its own.
foreach(program IN LISTS TOLMAR_WINDOW_PROGRAMS ITEMS tolmar-check)
  set(template ${CMAKE_CURRENT_SOURCE_DIR}/desktop/converter.desktop.in)
  if(program STREQUAL "tolmar-check")
    set(template ${CMAKE_CURRENT_SOURCE_DIR}/desktop/${program}.desktop.in)
  endif()
  install(CODE "
    set(TOLMAR_ENTRY_TEMPLATE \"${template}\")
    set(TOLMAR_ENTRY_STAGING_DIR \"${CMAKE_CURRENT_BINARY_DIR}/desktop\")
    set(TOLMAR_ENTRY_PROGRAM \"${program}\")
    set(TOLMAR_ENTRY_NAME \"${TOLMAR_EDITION_${program}_MENU_NAME}\")
    set(TOLMAR_ENTRY_COMMENT \"${TOLMAR_EDITION_${program}_MENU_COMMENT}\")
    set(TOLMAR_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(TOLMAR_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake\")")
endforeach()

# 32 px is the programs' own window icon, pixel for pixel; the other sizes are drawn from the
# scalable picture by scripts/icons.sh and kept in the tree, so building needs no SVG renderer.
set(TOLMAR_ICON_DIR ${PROJECT_SOURCE_DIR}/apps/icons)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${TOLMAR_ICON_DIR}/${size}/tolmar-convert.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TOLMAR_ICON_DIR}/tolmar-convert.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
