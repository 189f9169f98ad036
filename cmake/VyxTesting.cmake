enable_testing()
find_package(GTest)
vyx_require(GTest_FOUND "GoogleTest and GoogleMock" "libgtest-dev libgmock-dev")

# vyx_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest program per call (one per module); each test case is registered with ctest
# separately.
include(GoogleTest)
function(vyx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vyx-testsupport GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${VYX_OUTPUT_DIR}")
  set_target_properties(${name} PROPERTIES VYX_TEST ON)
  set(properties TIMEOUT 300 ENVIRONMENT "VYX_OUTPUT_DIR=${VYX_OUTPUT_DIR}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  # Listing the cases of a large program on a busy machine may take a while.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
