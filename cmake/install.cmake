# Every install rule of the project and the Debian package made from them (make install,
# make package).
include(GNUInstallDirs)

# The man pages carry the version of the build.
foreach(page app/gxeplan.1 table/gxeplan-table.1)
  get_filename_component(name ${page} NAME)
  if(name STREQUAL "gxeplan-table.1" AND NOT GXEPLAN_TABLE)
    continue()
  endif()
  configure_file(${page}.in ${PROJECT_BINARY_DIR}/man/${name} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS gxeplan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GXEPLAN_TABLE)
  install(TARGETS gxeplan-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gxeplan)
set(CPACK_PACKAGE_CONTACT "gxeplan developers <gxeplan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Power and sample size for case-control studies of gene-environment interaction")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
