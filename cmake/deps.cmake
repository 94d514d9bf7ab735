# Third-party libraries: libxml2 (native from Debian, win64 cross-built by
# scripts/setup-deps.sh into VL_DEPS_PREFIX), stb_truetype (header only),
# GoogleTest and Google Benchmark.
add_library(vl_deps INTERFACE)

if(WIN32)
  # The preset passes $VL_DEPS_PREFIX; without it, look where setup-deps.sh
  # puts the prefix by default (see scripts/deps-env.sh).
  if(NOT VL_DEPS_PREFIX)
    if(DEFINED ENV{VL_DEPS_CACHE} AND NOT "$ENV{VL_DEPS_CACHE}" STREQUAL "")
      set(VL_DEPS_PREFIX $ENV{VL_DEPS_CACHE}/win64)
    elseif(EXISTS /var/cache/vantrel-deps/win64)
      set(VL_DEPS_PREFIX /var/cache/vantrel-deps/win64)
    else()
      set(VL_DEPS_PREFIX $ENV{HOME}/.cache/vantrel-deps/win64)
    endif()
  endif()
  if(NOT EXISTS ${VL_DEPS_PREFIX}/include/libxml2 OR NOT EXISTS ${VL_DEPS_PREFIX}/include/stb-headers/stb)
    message(FATAL_ERROR "No cross-built dependencies in ${VL_DEPS_PREFIX}: run scripts/setup-deps.sh (or set VL_DEPS_PREFIX)")
  endif()
  # The toolchain re-roots searches under the mingw sysroot; this prefix is not there.
  find_library(VL_LIBXML2 NAMES libxml2.a libxml2s.a PATHS ${VL_DEPS_PREFIX}/lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  target_include_directories(vl_deps SYSTEM INTERFACE ${VL_DEPS_PREFIX}/include/libxml2)
  target_link_libraries(vl_deps INTERFACE ${VL_LIBXML2} ws2_32 bcrypt winmm)
  # stb ships as headers in the system include folder; expose only that folder.
  target_include_directories(vl_deps SYSTEM INTERFACE ${VL_DEPS_PREFIX}/include/stb-headers)
  # GoogleTest from the source that Debian's libgtest-dev installs.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VL_GTEST_LIBS gtest gmock)
else()
  find_package(LibXml2 REQUIRED)
  target_link_libraries(vl_deps INTERFACE LibXml2::LibXml2)
  find_package(GTest REQUIRED)
  set(VL_GTEST_LIBS GTest::gtest GTest::gmock)
  if(VL_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
  find_package(Threads REQUIRED)
  target_link_libraries(vl_deps INTERFACE Threads::Threads)
endif()
