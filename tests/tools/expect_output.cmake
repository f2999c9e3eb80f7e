# Runs ${DUNES} with ARGS (a ;-list) and expects exit status 0, a standard
# output matching STDOUT_MATCH and nothing on standard error.
execute_process(COMMAND ${DUNES} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0; stderr: ${errors}")
endif()
if(NOT output MATCHES "${STDOUT_MATCH}")
  message(FATAL_ERROR "stdout does not match '${STDOUT_MATCH}': ${output}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "stderr is not empty: ${errors}")
endif()
