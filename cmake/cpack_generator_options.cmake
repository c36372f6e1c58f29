# Read by cpack once per generator. The Debian package is staged under its real prefix (/usr),
# so the menu entries written while installing name the programs where dpkg will put them;
# other generators (a ZIP of the Windows build, say) keep CPack's own relocatable layout.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
