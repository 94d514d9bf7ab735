# The fuzz build (preset "fuzz", clang only): every library built with
# -fsanitize=fuzzer-no-link,address,undefined, and one libFuzzer program
# vl_fuzz_NAME for each .../fuzz/NAME_fuzz.cpp, linking the layer library of
# the folder that holds the fuzz folder. The programs of one fuzz folder share
# its seeds (.../fuzz/seeds/, small valid files) and, where the format has
# keywords, its dictionary (the one .../fuzz/*.dict); scripts/fuzz.sh runs them.
option(VL_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(VL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz programs of a subsystem folder, and vl_fuzz, the target that builds
# every library and every fuzz program.
function(vl_add_subsystem_fuzz sub)
  if(NOT VL_FUZZ)
    return()
  endif()
  if(NOT TARGET vl_fuzz)
    add_custom_target(vl_fuzz)
  endif()
  vl_layer_of(layer ${sub})
  if(layer AND TARGET vl_${layer})
    add_dependencies(vl_fuzz vl_${layer})
  endif()
  get_property(skip GLOBAL PROPERTY VL_SKIP_OF_${sub})
  vl_collect_sources(harnesses "/fuzz/[a-z0-9_]+_fuzz\\.cpp$" "${skip}" ${sub})
  foreach(f ${harnesses})
    get_filename_component(name ${f} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    # The layer of the innermost folder above fuzz/ that names one.
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    string(REGEX REPLACE "/fuzz/[^/]+$" "" folder ${rel})
    set(owner "")
    while("${owner}" STREQUAL "" AND NOT "${folder}" STREQUAL "")
      vl_layer_of(owner ${folder})
      if("${owner}" STREQUAL "")
        string(FIND "${folder}" "/" at REVERSE)
        if(at LESS 0)
          set(folder "")
        else()
          string(SUBSTRING "${folder}" 0 ${at} folder)
        endif()
      endif()
    endwhile()
    set(exe vl_fuzz_${name})
    add_executable(${exe} ${f})
    target_link_libraries(${exe} PRIVATE vl_${owner})
    # A harness may build its machines with the layer's test support (the
    # definition builder); only the objects it uses are linked.
    if(TARGET vl_${owner}_testsupport)
      target_link_libraries(${exe} PRIVATE vl_${owner}_testsupport)
    endif()
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    # Where a harness finds the files of the tree it needs (fonts).
    target_compile_definitions(${exe} PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    vl_apply_warnings(${exe})
    add_dependencies(vl_fuzz ${exe})
  endforeach()
endfunction()
