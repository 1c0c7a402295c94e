# SPDX-License-Identifier: Apache-2.0
# What an installation of ZEB holds, and its Debian package:
#   bin/zeb, bin/zebstat, share/man/man1/zeb.1 and zebstat.1,
#   share/zeb/examples/zeb.ini and request.rul, and zebstat's JSON examples.
# The agent simulators, the demo's programs, the benchmark and the tests are
# fixtures of this source tree and are not installed.

include(GNUInstallDirs)

install(TARGETS zeb zebstat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/zeb.1 ${CMAKE_SOURCE_DIR}/docs/man/zebstat.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/examples/zeb.ini ${CMAKE_SOURCE_DIR}/docs/examples/request.rul
              ${CMAKE_SOURCE_DIR}/docs/examples/zebstat.json ${CMAKE_SOURCE_DIR}/docs/examples/zebstat-file.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zeb/examples)

if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.1.0)
endif()
set(CPACK_PACKAGE_NAME zeb)
set(CPACK_PACKAGE_VENDOR "ZEB project")
set(CPACK_PACKAGE_CONTACT "ZEB maintainers <zeb-maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "executes request files for the GUI through the Kesp2 and Varnu agents")
set(CPACK_PACKAGE_DESCRIPTION
    "zeb runs request files of fixed-column request lines: local commands and the operations of the Kesp2 and Varnu software-distribution agents, rewriting each line's state in place. zebstat shows what the request files of an installation are doing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the binaries, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
