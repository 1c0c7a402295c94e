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

  # For the check of the includes, once every layer is known.
  get_filename_component(real ${dir} REALPATH)
  set_property(GLOBAL APPEND PROPERTY ZEB_LAYERS ${arg_NAME})
  set_property(GLOBAL PROPERTY ZEB_LAYER_DIR_${arg_NAME} ${real})
  set_property(GLOBAL PROPERTY ZEB_LAYER_SOURCE_ROOT_${arg_NAME} ${arg_SOURCE_DIR})
  set_property(GLOBAL PROPERTY ZEB_LAYER_LINKS_${arg_NAME} ${arg_LINKS})
  get_property(scheduled GLOBAL PROPERTY ZEB_LAYER_CHECK_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY ZEB_LAYER_CHECK_SCHEDULED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zeb_check_layer_includes)
  endif()
endfunction()

# The layers a layer may include: itself and every layer it links, directly
# or through another.
function(zeb_layer_reach name out)
  set(reach ${name})
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue layer)
    get_property(links GLOBAL PROPERTY ZEB_LAYER_LINKS_${layer})
    foreach(link ${links})
      get_property(known GLOBAL PROPERTY ZEB_LAYER_DIR_${link} SET)
      if(known AND NOT link IN_LIST reach)
        list(APPEND reach ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# The layer whose folder holds the file path (a real path), or "".
function(zeb_layer_of path out)
  set(found "")
  set(foundLength 0)
  get_property(layers GLOBAL PROPERTY ZEB_LAYERS)
  foreach(layer ${layers})
    get_property(folder GLOBAL PROPERTY ZEB_LAYER_DIR_${layer})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER foundLength)
      set(found ${layer})
      set(foundLength ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Run once at the end of the configuration: every quoted include of every
# file in a layer's folder (both platforms' files among them) is resolved
# as the compiler would find it, beside the including file first, then from
# the source root ("driver/zebsettings.h"), so that "../driver/zebsettings.h"
# and "rado/../driver/zebsettings.h" name the same file as
# "driver/zebsettings.h". An include of a layer the including one does not
# link stops the configuration with the rule it breaks.
function(zeb_check_layer_includes)
  get_property(layers GLOBAL PROPERTY ZEB_LAYERS)
  foreach(layer ${layers})
    get_property(folder GLOBAL PROPERTY ZEB_LAYER_DIR_${layer})
    get_property(sourceRoot GLOBAL PROPERTY ZEB_LAYER_SOURCE_ROOT_${layer})
    zeb_layer_reach(${layer} reach)
    file(GLOB_RECURSE files ${folder}/*.h ${folder}/*.hpp ${folder}/*.cpp ${folder}/*.cc ${folder}/*.inc)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      get_filename_component(here ${file} DIRECTORY)
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" spelled "${line}")
        set(included "")
        foreach(base ${here} ${sourceRoot})
          if(included STREQUAL "" AND EXISTS ${base}/${spelled})
            get_filename_component(included ${base}/${spelled} REALPATH)
          endif()
        endforeach()
        if(included STREQUAL "")
          continue()
        endif()
        zeb_layer_of(${included} other)
        if(NOT other STREQUAL "" AND NOT other IN_LIST reach)
          file(RELATIVE_PATH shown ${sourceRoot} ${file})
          message(SEND_ERROR "${layer} may not include ${other}: see docs/architecture.md, Layers\n"
                             "  ${shown}: #include \"${spelled}\"")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
