# Every install rule of the project and the Debian package made from them (make install,
# make package; tools/check-package runs lintian on the package).
include(GNUInstallDirs)

# The project, not a person, maintains the package. The .invalid domain (RFC 2606) can
# never be registered, so no stranger receives mail written to it; lintian takes it as a
# host name, which "localhost" is not.
set(GXEPLAN_MAINTAINER "gxeplan developers <gxeplan-developers@users.noreply.invalid>")

# Debian installs manual pages and changelogs compressed with gzip -9, and -n leaves the
# name and time out of the header, so that the same page gives the same bytes.
find_program(GXEPLAN_GZIP gzip REQUIRED)
set(gxeplan_compressed)
function(gxeplan_compress file)
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${GXEPLAN_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file}
    VERBATIM)
  set(gxeplan_compressed ${gxeplan_compressed} ${file}.gz PARENT_SCOPE)
endfunction()

# The man pages carry the version of the build; the page itself stays beside its
# compressed copy for man -l.
foreach(page app/gxeplan.1 table/gxeplan-table.1)
  get_filename_component(name ${page} NAME)
  if(name STREQUAL "gxeplan-table.1" AND NOT GXEPLAN_TABLE)
    continue()
  endif()
  if(name STREQUAL "gxeplan-table.1")
    # Its entries of the parameters and tests come from their tables (table/reference.h).
    configure_file(${page}.in ${PROJECT_BINARY_DIR}/man/${name}.template @ONLY)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/man/${name}
      COMMAND gxeplan-reference manual ${PROJECT_BINARY_DIR}/man/${name}.template
              ${PROJECT_BINARY_DIR}/man/${name}
      DEPENDS gxeplan-reference ${PROJECT_BINARY_DIR}/man/${name}.template
      VERBATIM)
  else()
    configure_file(${page}.in ${PROJECT_BINARY_DIR}/man/${name} @ONLY)
  endif()
  gxeplan_compress(${PROJECT_BINARY_DIR}/man/${name})
  install(FILES ${PROJECT_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# A native package's changelog (the project is its own upstream), dated by the build
# unless SOURCE_DATE_EPOCH fixes the date, as reproducible builds do.
string(TIMESTAMP GXEPLAN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
gxeplan_compress(${PROJECT_BINARY_DIR}/doc/changelog)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(gxeplan_compressed_docs ALL DEPENDS ${gxeplan_compressed})

install(TARGETS gxeplan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GXEPLAN_TABLE)
  install(TARGETS gxeplan-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# lintian (tools/check-package) finds no error and no warning in the package. It keeps
# three informational tags, none a fault of the package's contents:
# - binary-has-unneeded-section .comment: the compiler's version string, which CPack's
#   strip keeps; removing it needs objcopy after the strip, for nothing a user sees.
# - hardening-no-bindnow, hardening-no-fortify-functions: Debian's packaging tools would
#   add -Wl,-z,now and -D_FORTIFY_SOURCE=2. The package holds what the release preset
#   builds, with the flags every test runs under; hardening flags belong in that preset
#   (and its tests), not in the packaging alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gxeplan)
set(CPACK_PACKAGE_CONTACT "${GXEPLAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Power and sample size for case-control studies of gene-environment interaction")
# Lines under 80 columns, as Debian's policy asks of an extended description.
set(CPACK_PACKAGE_DESCRIPTION
    "gxeplan plans case-control studies of gene-environment interaction.
The calculator gxeplan asks for one study design in a dialogue and prints
the power of the test for interaction, or the numbers of cases and
controls that reach a target power. The planning tool gxeplan-table
computes the same over whole grids of designs (genotype models from an
allele frequency, binary and normal exposures), finds the smallest
detectable interaction, checks a design by simulated studies, and writes
text, CSV, TSV or JSON tables and SVG, PNG or PDF charts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Debian ships binaries stripped; the debugging symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
# The shared libraries come from dpkg-shlibdeps; the charts also need the face they are
# set in, which fontconfig would otherwise replace by whatever sans-serif face it finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(GXEPLAN_TABLE)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
include(CPack)
