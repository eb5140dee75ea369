# Registers each GoogleTest suite of a test program as one CTest test, which
# runs the suite's tests in one process. A process per test costs the
# sanitized build about as much again as the tests themselves (the
# sanitizers' start and leak check, Qt's start), so per suite the sanitized
# tests take less than half the time; each program also passes when it runs
# all its tests in one process. The suites are listed after each build of the
# program, as gtest_discover_tests lists the tests.
function(configurator_add_test_suites target)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D TEST_PROGRAM=$<TARGET_FILE:${target}>
      -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D CTEST_FILE=${ctest_file}
      -P ${CMAKE_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # A change to the listing relinks the program, which lists again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/ListTestSuites.cmake)
  # A program that is not built (yet, or its listing failed) shows as one
  # failing test rather than stopping CTest.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
