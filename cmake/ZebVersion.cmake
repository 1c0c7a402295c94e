# SPDX-License-Identifier: Apache-2.0
# The version of a build. project(zeb VERSION x.y.z) is where it is written;
# a build from a git checkout whose HEAD is not the release tag vx.y.z adds
# the number of commits in its history and the commit,
# x.y.z+<count>.g<short hash>, so that builds sort as they were made for
# dpkg and apt (a hash alone sorts at random). Outside a git checkout (a
# source archive) the version is x.y.z as written.
#
# Included by CMakeLists.txt and by the scripts that run at build and
# packaging time (cmake/generate.cmake, the CPack project configuration), so
# that a new commit changes the version without a new configuration.

function(zeb_describe_version base source_dir out)
  set(version ${base})
  if(EXISTS ${source_dir}/.git)
    find_program(ZEB_GIT git)
    if(ZEB_GIT)
      execute_process(COMMAND ${ZEB_GIT} -C ${source_dir} describe --tags --exact-match --match v${base} HEAD
                      RESULT_VARIABLE on_tag OUTPUT_QUIET ERROR_QUIET)
      if(NOT on_tag EQUAL 0)
        execute_process(COMMAND ${ZEB_GIT} -C ${source_dir} describe --always --abbrev=7 --exclude=* HEAD
                        RESULT_VARIABLE failed OUTPUT_VARIABLE hash ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        # The whole history, not the commits since the last tag: a count
        # that started again at each release would sort a build after the
        # tag before the builds that came just before it.
        execute_process(COMMAND ${ZEB_GIT} -C ${source_dir} rev-list --count HEAD
                        RESULT_VARIABLE uncounted OUTPUT_VARIABLE count ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT failed AND NOT uncounted AND hash MATCHES "^[0-9a-f]+$" AND count MATCHES "^[0-9]+$")
          set(version ${base}+${count}.g${hash})
        endif()
      endif()
    endif()
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# The commit's time, for SOURCE_DATE_EPOCH; empty outside a git checkout.
function(zeb_commit_time source_dir out)
  set(time "")
  if(EXISTS ${source_dir}/.git)
    find_program(ZEB_GIT git)
    if(ZEB_GIT)
      execute_process(COMMAND ${ZEB_GIT} -C ${source_dir} log -1 --format=%ct HEAD
                      OUTPUT_VARIABLE time ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
  endif()
  set(${out} "${time}" PARENT_SCOPE)
endfunction()
