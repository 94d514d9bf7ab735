# Third-party libraries: libxml2 (native from Debian, win64 cross-built by
# scripts/setup-deps.sh into VL_DEPS_PREFIX), stb_truetype (header only),
# GoogleTest and Google Benchmark.
add_library(vl_deps INTERFACE)

if(WIN32)
  if(NOT VL_DEPS_PREFIX)
    message(FATAL_ERROR "VL_DEPS_PREFIX must name the cross-built dependency prefix")
  endif()
  find_library(VL_LIBXML2 NAMES xml2 libxml2 libxml2s PATHS ${VL_DEPS_PREFIX}/lib NO_DEFAULT_PATH REQUIRED)
  target_include_directories(vl_deps INTERFACE ${VL_DEPS_PREFIX}/include/libxml2)
  target_link_libraries(vl_deps INTERFACE ${VL_LIBXML2} ws2_32 bcrypt)
  # stb ships as headers in the system include folder; expose only that folder.
  target_include_directories(vl_deps SYSTEM INTERFACE ${VL_DEPS_PREFIX}/include/stb-headers)
  # GoogleTest from the source that Debian's libgtest-dev installs.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VL_GTEST_LIBS gtest gmock)
  set(VL_GTEST_MAIN gtest_main)
else()
  find_package(LibXml2 REQUIRED)
  target_link_libraries(vl_deps INTERFACE LibXml2::LibXml2)
  find_package(GTest REQUIRED)
  set(VL_GTEST_LIBS GTest::gtest GTest::gmock)
  set(VL_GTEST_MAIN GTest::gtest_main)
  if(VL_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
  find_package(Threads REQUIRED)
  target_link_libraries(vl_deps INTERFACE Threads::Threads)
endif()
