# SPDX-License-Identifier: Apache-2.0
# Flags of the release build on Linux (the Debian package, the demo, the
# benchmark):
#   - the hardening flags of Debian's dpkg-buildflags with every hardening
#     feature on: stack protector, fortified C library calls, format checks,
#     full RELRO and immediate binding. Position-independent executables are
#     GCC's default on Debian; the link is told so all the same. The stack
#     clash and control-flow protections (-fstack-clash-protection,
#     -fcf-protection) that newer dpkg versions add on amd64 are added here
#     when the compiler knows them.
#   - no build path in the binaries: the source and build folders are
#     written as ".", so two builds of one commit in two folders give the
#     same bytes.
# dpkg-buildflags' own -O2 and -g give way to the build type's optimisation,
# and its -ffile-prefix-map (the folder it was started in) to the mapping
# of both folders here.

set(zeb_release_default OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT WIN32 AND NOT ZEB_SANITIZE AND NOT ZEB_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(zeb_release_default ON)
endif()
option(ZEB_RELEASE_FLAGS "Hardening flags of dpkg-buildflags and no build paths in the binaries"
       ${zeb_release_default})

if(ZEB_RELEASE_FLAGS)
  find_program(ZEB_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT ZEB_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "ZEB_RELEASE_FLAGS needs dpkg-buildflags (package dpkg-dev)")
  endif()
  set(flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${ZEB_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE value RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    list(FILTER value EXCLUDE REGEX "^(-O[0-9s]?|-g[0-9]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    set(${kind} ${value})
  endforeach()
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ZEB_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND CXXFLAGS ${flag})
    endif()
  endforeach()
  add_compile_options(${CPPFLAGS} ${CXXFLAGS} -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  add_link_options(${LDFLAGS})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  string(JOIN " " shown ${CPPFLAGS} ${CXXFLAGS} ${LDFLAGS})
  message(STATUS "Release flags: ${shown}, PIE")
endif()
