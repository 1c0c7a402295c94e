# SPDX-License-Identifier: Apache-2.0
cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: lays out a small project of two layers built with the
# product's own layer function, and checks that the build takes an include
# of the lower layer from the upper one, in either spelling, and refuses
# the reverse in every spelling with the rule it breaks.

set(root ${WORK_DIR}/tree)

function(lay_out low_includes high_includes)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES CXX)
set(ZEB_PLATFORM posix)
include(${ZEB_SOURCE_DIR}/cmake/ZebLayers.cmake)
zeb_layer(NAME low FOLDER low SOURCES low.cpp)
zeb_layer(NAME high FOLDER nested/high LINKS low SOURCES high.cpp)
")
  file(WRITE ${root}/src/low/low.h "int low();\n")
  file(WRITE ${root}/src/low/low.cpp "#include \"low/low.h\"\n${low_includes}int low() { return 1; }\n")
  file(WRITE ${root}/src/nested/high/high.h "int high();\n")
  file(WRITE ${root}/src/nested/high/high.cpp
       "#include \"nested/high/high.h\"\n${high_includes}int high() { return low() + 1; }\n")
endfunction()

# Configures and builds; the result and output of the first step that fails,
# or of the build.
function(build out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build -DCMAKE_CXX_COMPILER=${CXX}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${root}/build
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# A layer includes the one below it, through the source root or beside itself.
foreach(spelling "low/low.h" "../../low/low.h")
  lay_out("" "#include \"${spelling}\"\n")
  build(result output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "an include \"${spelling}\" of a lower layer did not build:\n${output}")
  endif()
endforeach()

# A stray include of the layer above, in each spelling that reaches it: from
# the source root, beside the including file, and through a layer's link.
foreach(spelling "nested/high/high.h" "../nested/high/high.h" "./../nested/high/high.h"
                 "low/../nested/high/high.h")
  lay_out("#include \"${spelling}\"\n" "#include \"low/low.h\"\n")
  build(result output)
  if(result EQUAL 0)
    message(FATAL_ERROR "an include \"${spelling}\" of a higher layer was built")
  endif()
  string(FIND "${output}" "low may not include high: see docs/architecture.md, Layers" at)
  string(FIND "${output}" "low/low.cpp: #include \"${spelling}\"" named)
  if(at EQUAL -1 OR named EQUAL -1)
    message(FATAL_ERROR "the refused build does not name the rule and the include \"${spelling}\":\n${output}")
  endif()
endforeach()
message(STATUS "the upward include was refused in every spelling")
file(REMOVE_RECURSE ${root})
