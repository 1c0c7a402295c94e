# SPDX-License-Identifier: Apache-2.0
# Layers: one static library a folder of src/, each linking only the layers
# below it. Every source includes the others as "<folder>/<file>.h" from
# src/; a layer does not get src/ itself on its include path but a root of
# its own in the build folder that holds one link, named like its folder, to
# that folder. A library therefore sees its own headers and those of the
# layers it links, and an include of a layer above it does not compile.

# zeb_layer(NAME name FOLDER folder SOURCES a.cpp ... [PLATFORM_SOURCES p.cpp ...]
#           [LINKS lower layers ...])
# Builds the library NAME from the files of src/FOLDER, each listed by hand
# so that a file dropped into a folder is seen in review. PLATFORM_SOURCES
# are taken from the folder's posix/ or win32/ subfolder, as ZEB_PLATFORM
# says.
function(zeb_layer)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;FOLDER;SOURCE_DIR" "SOURCES;PLATFORM_SOURCES;LINKS")
  if(NOT arg_SOURCE_DIR)
    set(arg_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src)
  endif()
  set(dir ${arg_SOURCE_DIR}/${arg_FOLDER})
  set(sources)
  foreach(src ${arg_SOURCES})
    list(APPEND sources ${dir}/${src})
  endforeach()
  foreach(src ${arg_PLATFORM_SOURCES})
    list(APPEND sources ${dir}/${ZEB_PLATFORM}/${src})
  endforeach()

  set(root ${CMAKE_CURRENT_BINARY_DIR}/layers/${arg_NAME})
  get_filename_component(parent ${root}/${arg_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # A build folder copied from another checkout keeps links to that one's
  # sources: a link that leads elsewhere is made again.
  if(IS_SYMLINK ${root}/${arg_FOLDER})
    file(READ_SYMLINK ${root}/${arg_FOLDER} target)
    if(NOT target STREQUAL dir)
      file(REMOVE ${root}/${arg_FOLDER})
    endif()
  endif()
  if(NOT IS_SYMLINK ${root}/${arg_FOLDER})
    file(CREATE_LINK ${dir} ${root}/${arg_FOLDER} SYMBOLIC)
  endif()

  add_library(${arg_NAME} STATIC ${sources})
  target_include_directories(${arg_NAME} PUBLIC ${root})
  target_link_libraries(${arg_NAME} PUBLIC ${arg_LINKS})
  set_property(GLOBAL APPEND PROPERTY ZEB_LAYER_ROOTS ${root})
  set_property(GLOBAL APPEND PROPERTY ZEB_LAYER_SOURCES ${sources})
endfunction()
