enable_testing()
find_package(GTest)
vyx_require(GTest_FOUND "GoogleTest and GoogleMock" "libgtest-dev libgmock-dev")

# vyx_add_test(<name> [QT] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest program per call (one per module); each test case is registered with ctest
# separately. QT: the program runs headless with a QApplication (vyx-testsupport-qt provides its main).
include(GoogleTest)
# Test programs are named <module>-tests (lower case, words joined by hyphens), as benchmarks are
# <folder>-bench.
function(vyx_add_test name)
  if(NOT name MATCHES "^[a-z0-9]+(-[a-z0-9]+)*-tests$")
    message(FATAL_ERROR "test program '${name}': test programs are named <module>-tests")
  endif()
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    set(test_main vyx-testsupport-qt)
  else()
    set(test_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} vyx-testsupport GTest::gmock ${test_main} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${VYX_OUTPUT_DIR}")
  set_target_properties(${name} PROPERTIES VYX_TEST ON)
  set(environment "VYX_OUTPUT_DIR=${VYX_OUTPUT_DIR}")
  if(T_QT)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    set_target_properties(${name} PROPERTIES VYX_QT_TEST ON)
  endif()
  # Escaped so that the two-entry list stays one property value beside the LABELS that follow.
  string(REPLACE ";" "\\;" environment "${environment}")
  set(properties TIMEOUT 300 ENVIRONMENT "${environment}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  # Listing the cases of a large program on a busy machine may take a while.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
