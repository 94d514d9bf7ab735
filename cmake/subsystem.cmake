# Source layout of a subsystem folder:
#   *.cpp anywhere          portable code (into the folder's layer library)
#   .../posix/*.cpp         POSIX side of a platform seam (native builds only)
#   .../win32/*.cpp         Win32 side of a platform seam (win64 builds only)
#   .../testsupport/*.cpp   test helpers of the layer (vl_<layer>_testsupport)
#   .../tests/*.cpp         GoogleTest cases of the folder
#   .../bench/*.cpp         Google Benchmark cases (native builds only)
#   .../fuzz/*_fuzz.cpp     libFuzzer programs (the fuzz build only, cmake/fuzz.cmake)
#   .../tools/*             test-support programs, built by the folder's own CMakeLists.txt
#   .../fuzz/*              libFuzzer targets with their seeds, built by the fuzz build, not here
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

# vl_add_layer(NAME FOLDERS folder... [EXCEPT folder...] BELOW layer...): the
# library vl_NAME of the folders' portable sources (less the EXCEPT folders,
# which belong to a layer of their own), linking the libraries of the layers
# below, and vl_NAME_testsupport of their testsupport/ sources, linking the
# lower layers' test support too.
function(vl_add_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;EXCEPT;BELOW" ${ARGN})
  set(skip "/(tests|bench|tools|app|testsupport|fuzz)/")
  foreach(except ${L_EXCEPT})
    set(skip "${skip}|^${except}/")
  endforeach()
  vl_collect_sources(src "." "${skip}" ${L_FOLDERS})
  if(src)
    add_library(vl_${name} STATIC ${src})
    target_include_directories(vl_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(vl_${name} PUBLIC vl_deps)
    foreach(below ${L_BELOW})
      target_link_libraries(vl_${name} PUBLIC vl_${below})
    endforeach()
    vl_apply_warnings(vl_${name})
  else()
    # A layer of headers only so far.
    add_library(vl_${name} INTERFACE)
    target_include_directories(vl_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(vl_${name} INTERFACE vl_deps)
    foreach(below ${L_BELOW})
      target_link_libraries(vl_${name} INTERFACE vl_${below})
    endforeach()
  endif()

  # The test programs' main is a library of its own (vl_test_main).
  set(ts_skip "/test_main[.]cpp$")
  foreach(except ${L_EXCEPT})
    set(ts_skip "${ts_skip}|^${except}/")
  endforeach()
  vl_collect_sources(ts "/testsupport/" "${ts_skip}" ${L_FOLDERS})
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
    get_property(known GLOBAL PROPERTY VL_LAYER_OF_${sub})
    if(NOT known)
      set_property(GLOBAL PROPERTY VL_LAYER_OF_${sub} ${name})
      set_property(GLOBAL PROPERTY VL_SKIP_OF_${sub} "${ts_skip}")
    endif()
  endforeach()
endfunction()

# Every layer of a layers file (see cmake/layers.txt), bottom to top; a
# layer's folders leave out the folders that a later layer names inside them.
# VL_LAYER_FOLDERS becomes the folders of the file, in its order.
function(vl_add_layers file)
  file(STRINGS ${file} lines REGEX "^[a-z]")
  set(all_folders "")
  foreach(line ${lines})
    string(REGEX MATCH "^[^:]*:([^:]*):" m "${line}")
    string(REGEX REPLACE "[ \t]+" ";" folders "${CMAKE_MATCH_1}")
    list(APPEND all_folders ${folders})
  endforeach()
  list(REMOVE_ITEM all_folders "")
  foreach(line ${lines})
    string(REGEX MATCH "^([a-z0-9_]+)[ \t]*:([^:]*):(.*)$" m "${line}")
    set(name ${CMAKE_MATCH_1})
    set(folder_text "${CMAKE_MATCH_2}")
    set(below_text "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "[ \t]+" ";" folders "${folder_text}")
    string(REGEX REPLACE "[ \t]+" ";" below "${below_text}")
    list(REMOVE_ITEM folders "")
    list(REMOVE_ITEM below "" "-")
    set(except "")
    foreach(folder ${folders})
      foreach(other ${all_folders})
        string(FIND "${other}" "${folder}/" at)
        if(at EQUAL 0)
          list(APPEND except ${other})
        endif()
      endforeach()
    endforeach()
    vl_add_layer(${name} FOLDERS ${folders} EXCEPT ${except} BELOW ${below})
  endforeach()
  set(VL_LAYER_FOLDERS ${all_folders} PARENT_SCOPE)
endfunction()

# The name of a folder in target names (programs/keymap: programs_keymap).
function(vl_folder_id out sub)
  string(REPLACE "/" "_" id "${sub}")
  set(${out} ${id} PARENT_SCOPE)
endfunction()

# The layer library of a folder.
function(vl_layer_of out sub)
  get_property(layer GLOBAL PROPERTY VL_LAYER_OF_${sub})
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The tests of a layer folder, less those of the folders inside it that
# belong to another layer.
function(vl_add_subsystem_tests sub)
  get_property(skip GLOBAL PROPERTY VL_SKIP_OF_${sub})
  vl_collect_sources(kept "/tests/" "${skip}" ${sub})
  if(NOT kept)
    return()
  endif()
  # GoogleTest's main with a watchdog that names a test running into the
  # entry's time limit (core/testsupport/test_main.cpp).
  if(NOT TARGET vl_test_main)
    add_library(vl_test_main STATIC ${CMAKE_SOURCE_DIR}/core/testsupport/test_main.cpp)
    target_link_libraries(vl_test_main PUBLIC ${VL_GTEST_LIBS})
    vl_apply_warnings(vl_test_main)
  endif()
  vl_layer_of(layer ${sub})
  vl_folder_id(id ${sub})
  set(exe vl_${id}_tests)
  add_executable(${exe} ${kept})
  target_link_libraries(${exe} PRIVATE vl_${layer}_testsupport vl_${layer} vl_test_main ${VL_GTEST_LIBS})
  vl_apply_warnings(${exe})
  # One CTest entry per subsystem; the test folder is the working directory.
  add_test(NAME ${sub} COMMAND ${exe} --gtest_brief=1)
  set_tests_properties(${sub} PROPERTIES ENVIRONMENT "VL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VL_BUILD_DIR=${CMAKE_BINARY_DIR}")
  vl_test_limit(${sub})
endfunction()

function(vl_add_subsystem_bench sub)
  if(WIN32)
    return()
  endif()
  get_property(skip GLOBAL PROPERTY VL_SKIP_OF_${sub})
  vl_collect_sources(benches "/bench/" "${skip}" ${sub})
  if(NOT benches)
    return()
  endif()
  vl_layer_of(layer ${sub})
  vl_folder_id(id ${sub})
  set(exe vl_${id}_bench)
  add_executable(${exe} ${benches})
  target_link_libraries(${exe} PRIVATE vl_${layer}_testsupport vl_${layer} benchmark::benchmark benchmark::benchmark_main)
endfunction()
