# SPDX-License-Identifier: Apache-2.0
# What an installation of ZEB holds, and its packages.
# Linux (the Debian package, through CPack):
#   bin/zeb, bin/zebstat, share/man/man1/zeb.1.gz and zebstat.1.gz,
#   share/zeb/examples/zeb.ini, request.rul, zebstat's JSON examples and
#   the archive script zeb-archive.sh and the logrotate example
#   zeb.logrotate,
#   share/doc/zeb/copyright and
#   changelog.Debian.gz, share/lintian/overrides/zeb.
# Windows (the MSI and the zip, packaging/windows/): zeb.exe, zebstat.exe,
#   LICENSE.txt, CHANGELOG.txt, doc/zeb.txt and zebstat.txt (the manual pages
#   as text, their examples with Windows commands and paths), examples/zeb.ini
#   (CR LF),
#   request.rul, zebstat.json and zebstat-file.json, all in one folder; the
#   MSI also remembers its folder and sets KOVPATH when given it.
# The agent simulators, the demo's programs, the benchmark and the tests are
# fixtures of this source tree and are not installed.

include(GNUInstallDirs)

set(zeb_examples ${PROJECT_SOURCE_DIR}/docs/examples/zeb.ini ${PROJECT_SOURCE_DIR}/docs/examples/request.rul)
set(zeb_status_examples ${PROJECT_SOURCE_DIR}/docs/examples/zebstat.json
                        ${PROJECT_SOURCE_DIR}/docs/examples/zebstat-file.json)
if(WIN32)
  # The sample zeb.ini with CR LF line ends, as Notepad and the GUI's own
  # files have them (the sample holds no @ or ${}: configure_file copies it
  # as it is).
  configure_file(${PROJECT_SOURCE_DIR}/docs/examples/zeb.ini ${ZEB_GENERATED}/examples/zeb.ini @ONLY
                 NEWLINE_STYLE CRLF)
  set(zeb_examples ${ZEB_GENERATED}/examples/zeb.ini ${PROJECT_SOURCE_DIR}/docs/examples/request.rul)
  install(TARGETS zeb zebstat RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION . RENAME CHANGELOG.txt)
  install(FILES ${ZEB_GENERATED}/man/zeb.txt ${ZEB_GENERATED}/man/zebstat.txt DESTINATION doc)
  install(FILES ${zeb_examples} ${zeb_status_examples} DESTINATION examples)
  return()
endif()

install(TARGETS zeb zebstat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' names and versions (section .comment) are of no use in an
# installed program; the rest of the symbols go when the package is made.
if(CMAKE_OBJCOPY)
  install(CODE "foreach(program zeb zebstat)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
  endforeach()")
endif()
install(FILES ${ZEB_GENERATED}/man/zeb.1.gz ${ZEB_GENERATED}/man/zebstat.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${zeb_examples} ${zeb_status_examples} DESTINATION ${CMAKE_INSTALL_DATADIR}/zeb/examples)
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/zeb.logrotate DESTINATION ${CMAKE_INSTALL_DATADIR}/zeb/examples)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/docs/examples/zeb-archive.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/zeb/examples)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${ZEB_GENERATED}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zeb)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zeb)

# The Debian package. Its version is the build's (cmake/ZebVersion.cmake),
# found again when cpack runs (packaging/debian/cpack-project.cmake.in), with
# Debian revision 1: the package's changelog is Debian's changelog of a
# non-native package.
set(CPACK_PACKAGE_NAME zeb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZEB developers")
set(CPACK_PACKAGE_CONTACT "${ZEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "request file executor for the Kesp2 and Varnu agents")
set(CPACK_PACKAGE_DESCRIPTION
    "zeb runs request files of fixed-column request lines: local commands and
the operations of the Kesp2 and Varnu software-distribution agents,
rewriting each line's state in place. zebstat shows what the request files
of an installation are doing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the binaries, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The message log's rotation on Linux (docs/examples/zeb.logrotate).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS logrotate)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/cpack-project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-project.cmake)
include(CPack)
