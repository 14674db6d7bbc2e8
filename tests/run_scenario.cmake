# Runs one scenario script and checks its exit code: 0, or N for a script named *.fail-N.vyk.
set(expected 0)
if(SCRIPT MATCHES "\\.fail-([0-9]+)\\.vyk$")
  set(expected ${CMAKE_MATCH_1})
endif()
# A first line "# args: ..." passes extra options to vyk run.
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
set(extra)
if(first MATCHES "^# args: (.*)$")
  separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(COMMAND ${VYK} run --script ${SCRIPT} ${extra}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${expected}")
  message(FATAL_ERROR "vyk run --script ${SCRIPT} exited ${rc}, expected ${expected}\n${out}\n${err}")
endif()
