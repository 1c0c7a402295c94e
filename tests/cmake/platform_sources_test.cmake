# SPDX-License-Identifier: Apache-2.0
cmake_minimum_required(VERSION 3.20)
# Run with cmake -P: lays out a source tree with files of both platforms (a
# stray one among them) and checks that each target system gets exactly its
# own platform's files and every shared one.
include(${ZEB_SOURCE_DIR}/cmake/ZebPlatform.cmake)

set(root ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${root})
foreach(f shared.cpp posix/platform_fs.cpp win32/platform_fs.cpp win32/stray.cpp
          deeper/shared2.cpp deeper/posix/platform_process.cpp deeper/win32/platform_process.cpp)
  file(WRITE ${root}/${f} "")
endforeach()

function(expect system)
  zeb_platform_for("${system}" platform)
  zeb_collect_sources(found ${platform} ${root})
  list(TRANSFORM found REPLACE "^${root}/" "")
  list(SORT found)
  set(wanted ${ARGN})
  list(SORT wanted)
  if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${system}: compiled [${found}], wanted [${wanted}]")
  endif()
  message(STATUS "${system} (${platform}): ${found}")
endfunction()

expect(Linux shared.cpp posix/platform_fs.cpp deeper/shared2.cpp deeper/posix/platform_process.cpp)
expect(Windows shared.cpp win32/platform_fs.cpp win32/stray.cpp deeper/shared2.cpp
       deeper/win32/platform_process.cpp)
expect(Darwin shared.cpp posix/platform_fs.cpp deeper/shared2.cpp deeper/posix/platform_process.cpp)
file(REMOVE_RECURSE ${root})
