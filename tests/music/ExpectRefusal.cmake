# Runs `dunes song INPUT -o OUTPUT` and expects exit status 1 with the
# loader's reason on stderr.
execute_process(COMMAND ${DUNES} song ${INPUT} -o ${OUTPUT} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1")
endif()
if(NOT errors MATCHES "not an XM module")
  message(FATAL_ERROR "no reason on stderr: ${errors}")
endif()
