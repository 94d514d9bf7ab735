# Time limits of the CTest entries. A fault that keeps a test program from
# ending (a loop that waits for an event that never comes) then fails that
# entry within minutes instead of holding the whole run.
#
# The table gives each entry's normal time in seconds in the three builds
# that run tests (native, native-asan, win64 under Wine): the longest run
# seen on the shared build machine at a load of 30 to 45 on 15 cores. The
# limit is four times the time of the build at hand, and never below
# VL_TEST_LIMIT_FLOOR. A CTest entry that is not in the table and sets no
# TIMEOUT of its own fails the configure step.
set(VL_TEST_LIMIT_FACTOR 4)
set(VL_TEST_LIMIT_FLOOR 60)

#         entry               native  native-asan  win64
set(VL_TEST_TIMES
          core                    41          320     36
          image                    6           22     12
          skins                    2            1     18
          render                   8           21     18
          peripherals              1            1      3
          programs                 1            1      1
          hp75                     1            1      1
          hpil                     1            1      1
          debugger                 1            1      1
          instance                 2            4      9
          native                   3            6      9
          run_sh_arguments         1            1      1
)

# Sets the TIMEOUT of the entry `name` of the current folder from the table.
function(vl_test_limit name)
  if(WIN32)
    set(column 3)
  elseif(VL_SANITIZE)
    set(column 2)
  else()
    set(column 1)
  endif()
  list(FIND VL_TEST_TIMES ${name} at)
  if(at LESS 0)
    message(FATAL_ERROR "test_limits.cmake: no normal time for the CTest entry ${name}")
  endif()
  math(EXPR at "${at} + ${column}")
  list(GET VL_TEST_TIMES ${at} seconds)
  math(EXPR limit "${seconds} * ${VL_TEST_LIMIT_FACTOR}")
  if(limit LESS VL_TEST_LIMIT_FLOOR)
    set(limit ${VL_TEST_LIMIT_FLOOR})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
  # The test programs' watchdog stops a little before it (core/testsupport/test_main.cpp).
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VL_TEST_LIMIT=${limit}")
endfunction()

# Fails the configure step when a CTest entry of the current folder has no
# TIMEOUT. Every folder that adds entries defers a call of it to its end:
#   cmake_language(DEFER CALL vl_check_test_limits)
function(vl_check_test_limits)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_property(limit TEST ${test} PROPERTY TIMEOUT)
    if(NOT limit)
      message(FATAL_ERROR "The CTest entry ${test} has no time limit: add it to cmake/test_limits.cmake "
                          "or give it a TIMEOUT")
    endif()
  endforeach()
endfunction()
