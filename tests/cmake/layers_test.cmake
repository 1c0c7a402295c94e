# SPDX-License-Identifier: Apache-2.0
cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: lays out a small project of two layers built with the
# product's own layer function, and checks that the build takes an include
# of the lower layer from the upper one and refuses the reverse.

set(root ${WORK_DIR}/tree)

function(lay_out low_includes)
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
       "#include \"nested/high/high.h\"\n#include \"low/low.h\"\nint high() { return low() + 1; }\n")
endfunction()

function(build out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build -DCMAKE_CXX_COMPILER=${CXX}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the small project did not configure:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${root}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# A layer includes the one below it.
lay_out("")
build(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "an include of a lower layer did not build:\n${output}")
endif()

# A stray include of the layer above.
lay_out("#include \"nested/high/high.h\"\n")
build(result output)
if(result EQUAL 0)
  message(FATAL_ERROR "an include of a higher layer was built")
endif()
if(NOT output MATCHES "nested/high/high.h")
  message(FATAL_ERROR "the refused build does not name the stray include:\n${output}")
endif()
message(STATUS "the upward include was refused")
file(REMOVE_RECURSE ${root})
