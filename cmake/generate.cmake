# SPDX-License-Identifier: Apache-2.0
# Runs at every build (the target zeb_generated) and writes, into ZEB_OUT,
# what carries the build's version:
#   zebversion.h          ZEB_VERSION for "zeb --version" and "zebstat --version"
#   version.txt           the version alone, for the packaging steps
#   man/zeb.1, zebstat.1  the manual pages with the version in their header;
#                         gzipped beside them (.1.gz) for the Debian package,
#                         rendered as text (.txt, CR LF) for Windows
#   changelog.Debian.gz   CHANGELOG.md in Debian's changelog format
#   zeb.rc, zebstat.rc    Windows only: each program's version resource
#                         (packaging/windows/version.rc.in)
# A file is rewritten only when its content changes, so a build of an
# unchanged tree compiles and compresses nothing again.
#
#   cmake -DZEB_SOURCE_DIR=... -DZEB_BASE_VERSION=x.y.z -DZEB_OUT=...
#         -DZEB_MAINTAINER="Name <address>" -DZEB_TEXT_MANPAGES=ON|OFF
#         -DZEB_WINDOWS_RESOURCES=ON|OFF -P generate.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ZebVersion.cmake)
zeb_describe_version(${ZEB_BASE_VERSION} ${ZEB_SOURCE_DIR} version)

# Writes content to path unless path already holds exactly that.
function(zeb_write_if_changed path content)
  set(scratch ${path}.new)
  file(WRITE ${scratch} "${content}")
  configure_file(${scratch} ${path} COPYONLY)
  file(REMOVE ${scratch})
endfunction()

# Compresses path to path.gz without name or time stamp in the header, so that
# the same text always gives the same bytes.
function(zeb_gzip path)
  if(NOT EXISTS ${path}.gz OR ${path} IS_NEWER_THAN ${path}.gz)
    execute_process(COMMAND gzip -9 -n -c ${path} OUTPUT_FILE ${path}.gz RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE ${path}.gz)
      message(FATAL_ERROR "gzip ${path} failed")
    endif()
  endif()
endfunction()

zeb_write_if_changed(${ZEB_OUT}/zebversion.h
  "// SPDX-License-Identifier: Apache-2.0\n// Written by cmake/generate.cmake at build time.\n#pragma once\n#define ZEB_VERSION \"${version}\"\n")
zeb_write_if_changed(${ZEB_OUT}/version.txt "${version}\n")

# The Windows programs' version resources: the numbers x,y,z,<count> (0
# for a release, whose version is x.y.z alone), so that builds order as
# their versions do; the whole version as text.
if(ZEB_WINDOWS_RESOURCES)
  string(REPLACE "." "," ZEB_RC_NUMBERS "${ZEB_BASE_VERSION}")
  if(version MATCHES "\\+([0-9]+)\\.g")
    string(APPEND ZEB_RC_NUMBERS ",${CMAKE_MATCH_1}")
  else()
    string(APPEND ZEB_RC_NUMBERS ",0")
  endif()
  set(ZEB_RC_VERSION ${version})
  foreach(entry "zeb|ZEB request file executor" "zebstat|ZEB request file status viewer")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 ZEB_RC_PROGRAM)
    list(GET entry 1 ZEB_RC_DESCRIPTION)
    configure_file(${ZEB_SOURCE_DIR}/packaging/windows/version.rc.in ${ZEB_OUT}/${ZEB_RC_PROGRAM}.rc.new @ONLY)
    configure_file(${ZEB_OUT}/${ZEB_RC_PROGRAM}.rc.new ${ZEB_OUT}/${ZEB_RC_PROGRAM}.rc COPYONLY)
    file(REMOVE ${ZEB_OUT}/${ZEB_RC_PROGRAM}.rc.new)
  endforeach()
endif()

# The manual pages: the header's fourth field (the source) names the version.
foreach(page zeb zebstat)
  file(READ ${ZEB_SOURCE_DIR}/docs/man/${page}.1 text)
  string(REGEX REPLACE "\n(\\.TH +[^ \n]+ +[^ \n]+ +\"[^\"\n]*\") +\"[^\"\n]*\"" "\n\\1 \"zeb ${version}\""
         text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  zeb_write_if_changed(${ZEB_OUT}/man/${page}.1 "${text}")
  if(ZEB_TEXT_MANPAGES)
    set(txt ${ZEB_OUT}/man/${page}.txt)
    if(NOT EXISTS ${txt} OR ${ZEB_OUT}/man/${page}.1 IS_NEWER_THAN ${txt})
      # Plain text without the overstrikes of bold and underlined words; register
      # WN 1 selects the pages' Windows commands and paths.
      execute_process(COMMAND groff -man -Tascii -P-cbou -rWN=1 ${ZEB_OUT}/man/${page}.1
                      OUTPUT_VARIABLE rendered RESULT_VARIABLE failed ERROR_VARIABLE errors)
      if(failed)
        message(FATAL_ERROR "groff cannot render ${page}.1: ${errors}")
      endif()
      string(REPLACE "\n" "\r\n" rendered "${rendered}")
      file(WRITE ${txt} "${rendered}")
    endif()
  else()
    zeb_gzip(${ZEB_OUT}/man/${page}.1)
  endif()
endforeach()

# The day of the week of a date, as Debian's changelog writes it.
function(zeb_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR number "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${number} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# CHANGELOG.md as Debian's changelog: each "## x.y.z (yyyy-mm-dd)" section
# becomes an entry of Debian revision 1 dated that day; "- " items become
# "  * " items, their continuation lines keep their place. The newest entry
# carries the build's own version, commit included.
if(NOT ZEB_TEXT_MANPAGES)
  file(READ ${ZEB_SOURCE_DIR}/CHANGELOG.md markdown)
  string(REPLACE ";" "\\;" markdown "${markdown}")
  string(REPLACE "\n" ";" lines "${markdown}")
  set(debian "")
  set(trailer "")
  set(first TRUE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(entry ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(month ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_4})
      if(first)
        if(NOT entry STREQUAL ZEB_BASE_VERSION)
          message(FATAL_ERROR "CHANGELOG.md's newest section is ${entry}, the project's version ${ZEB_BASE_VERSION}")
        endif()
        set(entry ${version})
        set(first FALSE)
      endif()
      string(REGEX REPLACE "^0" "" month_number ${month})
      string(REGEX REPLACE "^0" "" day_number ${day})
      zeb_weekday(${year} ${month_number} ${day_number} weekday)
      set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      math(EXPR index "${month_number} - 1")
      list(GET month_names ${index} month_name)
      string(APPEND debian "${trailer}zeb (${entry}-1) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${ZEB_MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
    elseif(NOT first AND line MATCHES "^- (.*)$")
      string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
    elseif(NOT first AND line MATCHES "^  (.*)$")
      string(APPEND debian "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(first)
    message(FATAL_ERROR "CHANGELOG.md holds no section \"## x.y.z (yyyy-mm-dd)\"")
  endif()
  string(APPEND debian "${trailer}")
  string(REGEX REPLACE "\n+$" "\n" debian "${debian}")
  zeb_write_if_changed(${ZEB_OUT}/changelog.Debian "${debian}")
  zeb_gzip(${ZEB_OUT}/changelog.Debian)
endif()
