# Source layout of a subsystem folder:
#   *.cpp anywhere          portable code (into the folder's layer library)
#   .../posix/*.cpp         POSIX side of a platform seam (native builds only)
#   .../win32/*.cpp         Win32 side of a platform seam (win64 builds only)
#   .../testsupport/*.cpp   test helpers of the layer (vl_<layer>_testsupport)
#   .../tests/*.cpp         GoogleTest cases of the folder
#   .../bench/*.cpp         Google Benchmark cases (native builds only)
#   .../tools/*             test-support programs, built by the folder's own CMakeLists.txt
#   .../app/*               the program itself, built by the folder's own CMakeLists.txt
# Every layer is a static library that links only the layers below it, and
# the tests and benchmarks of a folder link only its own layer and those
# below, so a call in the wrong direction fails to link.
# CTest entries labelled "gui" (LABELS gui) are left out of the plain test run;
# scripts/gui-tests.sh runs them under Xvfb.

# Sources of the folders whose path (relative to the source folder) matches
# `keep` and not `skip`, with the platform folders of the other platform left out.
function(vl_collect_sources out keep skip)
  set(result "")
  foreach(sub ${ARGN})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${sub}/*.cpp)
    foreach(f ${all})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      if(NOT rel MATCHES "${keep}")
        continue()
      endif()
      if(NOT skip STREQUAL "" AND rel MATCHES "${skip}")
        continue()
      endif()
      if(rel MATCHES "/win32/" AND NOT WIN32)
        continue()
      endif()
      if(rel MATCHES "/posix/" AND WIN32)
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vl_add_layer(NAME FOLDERS folder... BELOW layer...): the library vl_NAME of the
# folders' portable sources, linking the libraries of the layers below, and
# vl_NAME_testsupport of their testsupport/ sources, linking the lower layers'
# test support too.
function(vl_add_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;BELOW" ${ARGN})
  vl_collect_sources(src "." "/(tests|bench|tools|app|testsupport)/" ${L_FOLDERS})
  add_library(vl_${name} STATIC ${src})
  target_include_directories(vl_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vl_${name} PUBLIC vl_deps)
  foreach(below ${L_BELOW})
    target_link_libraries(vl_${name} PUBLIC vl_${below})
  endforeach()
  vl_apply_warnings(vl_${name})

  vl_collect_sources(ts "/testsupport/" "" ${L_FOLDERS})
  if(ts)
    add_library(vl_${name}_testsupport STATIC ${ts})
    set(scope PUBLIC)
    vl_apply_warnings(vl_${name}_testsupport)
  else()
    add_library(vl_${name}_testsupport INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(vl_${name}_testsupport ${scope} vl_${name} ${VL_GTEST_LIBS})
  foreach(below ${L_BELOW})
    target_link_libraries(vl_${name}_testsupport ${scope} vl_${below}_testsupport)
  endforeach()

  foreach(sub ${L_FOLDERS})
    set_property(GLOBAL PROPERTY VL_LAYER_OF_${sub} ${name})
  endforeach()
endfunction()

# The layer library of a folder.
function(vl_layer_of out sub)
  get_property(layer GLOBAL PROPERTY VL_LAYER_OF_${sub})
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(vl_add_subsystem_tests sub)
  vl_collect_sources(kept "/tests/" "" ${sub})
  if(NOT kept)
    return()
  endif()
  vl_layer_of(layer ${sub})
  set(exe vl_${sub}_tests)
  add_executable(${exe} ${kept})
  target_link_libraries(${exe} PRIVATE vl_${layer}_testsupport vl_${layer} ${VL_GTEST_LIBS} ${VL_GTEST_MAIN})
  vl_apply_warnings(${exe})
  # One CTest entry per subsystem; the test folder is the working directory.
  add_test(NAME ${sub} COMMAND ${exe} --gtest_brief=1)
  set_tests_properties(${sub} PROPERTIES ENVIRONMENT "VL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VL_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(vl_add_subsystem_bench sub)
  if(WIN32)
    return()
  endif()
  vl_collect_sources(benches "/bench/" "" ${sub})
  if(NOT benches)
    return()
  endif()
  vl_layer_of(layer ${sub})
  set(exe vl_${sub}_bench)
  add_executable(${exe} ${benches})
  target_link_libraries(${exe} PRIVATE vl_${layer}_testsupport vl_${layer} benchmark::benchmark benchmark::benchmark_main)
endfunction()
