# GoogleTest for both builds, and one helper that declares a test program.
include(GoogleTest)

if(WIN32)
  # Cross-compiled from Debian's sources; the same version as the Linux build.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(ASSETSCAN_GTEST_MAIN GTest::gtest_main)
  # Each Windows test program runs under Wine in this build tree's own prefix.
  set(ASSETSCAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of this build's tests")
else()
  find_package(GTest REQUIRED)
  set(ASSETSCAN_GTEST_MAIN GTest::gtest_main)
endif()

# assetscan_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>])
# One program per test folder. On Linux every test case is its own ctest entry; under Wine the
# program is one entry, since each start of a Windows process costs a second.
function(assetscan_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest ${ASSETSCAN_GTEST_MAIN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ASSETSCAN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(WIN32)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;${ASSETSCAN_WINEPREFIX}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS windows)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS unit)
  endif()
endfunction()
