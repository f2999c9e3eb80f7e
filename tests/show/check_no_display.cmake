# Runs the demo with no display server in its environment: it must tell the
# user it needs a display and exit with status 1 (not crash, not hang).
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${DEMO}
                RESULT_VARIABLE status ERROR_VARIABLE said TIMEOUT 60)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "expected exit status 1, got '${status}': ${said}")
endif()
if(NOT said MATCHES "needs a display")
  message(FATAL_ERROR "no word about the missing display: ${said}")
endif()
