# Lists the unit tests of the built test program and writes one CTest test per test suite (a
# process per suite, not per case: the sanitizers' start-up and a World's first use are paid a
# few hundred times rather than once a case). Every suite the program holds is listed, so no
# case is left out. Run after every link of the program:
#   cmake -DTEST_EXECUTABLE=... -DOUT=... -DTIMEOUT=... -P unit_suites.cmake
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}): ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with '.', a comment may follow.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${PREFIX}/${suite}]=] [==[${TEST_EXECUTABLE}]==] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${PREFIX}/${suite}]=] PROPERTIES TIMEOUT ${TIMEOUT} LABELS ${PREFIX})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no test suites in ${TEST_EXECUTABLE}")
endif()
file(WRITE "${OUT}" "${script}")
