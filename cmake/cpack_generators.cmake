# Read by CPack once for each generator, with CPACK_GENERATOR naming it.
#
# DEB: the whole ordinary install (the "linux" component; "dos" is left out
# of it), into /usr, as `cmake --install` would put it, and the "deb"
# component, lintian's overrides, that only a Debian package holds.
# ZIP: the "dos" component alone, its files at the zip's top, so that it
# unpacks into APPINFO\, BIN\ and DOC\ where the user unpacks it.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL dos)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DEB_INSTALL_PROJECTS}")
  # The install sees /usr as its prefix (the manual pages name it), the
  # package's folder coming in as DESTDIR.
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_SET_DESTDIR ON)
endif()
