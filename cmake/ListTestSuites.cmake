# Writes CTEST_FILE: one CTest test per suite that TEST_PROGRAM lists, named
# after the suite and running it with --gtest_filter=<suite>.*. A suite's
# cost is its number of tests, so that without timings of an earlier run
# CTest starts the larger suites first; it may take 5 minutes a test, as a
# test did alone, and at most 30 minutes.
execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${TEST_WORKING_DIR}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${CTEST_FILE})
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(content "")
foreach(suite IN LISTS suites)
  math(EXPR timeout "300 * ${count_${suite}}")
  if(timeout GREATER 1800 OR timeout LESS 300)
    set(timeout 1800)
  endif()
  string(APPEND content
    "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " TIMEOUT ${timeout} COST ${count_${suite}})\n")
endforeach()
file(WRITE ${CTEST_FILE} "${content}")
