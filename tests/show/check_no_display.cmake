# Runs the show with no display server to show on: none named at all, then a
# DISPLAY where no server answers. Each time it must say so in exactly one
# line (no message boxes or sound-library lines after it) and exit with
# status 1, not crash or hang.
foreach(display "" ":7913")
  if(display STREQUAL "")
    set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=WAYLAND_SOCKET --unset=SDL_VIDEODRIVER)
  else()
    set(environment DISPLAY=${display} --unset=WAYLAND_DISPLAY --unset=WAYLAND_SOCKET --unset=SDL_VIDEODRIVER)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${DEMO}
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE said TIMEOUT 60)
  set(where "DISPLAY '${display}'")
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "${where}: expected exit status 1, got '${status}': ${said}")
  endif()
  if(NOT said MATCHES "^overthedunes: needs a display[^\n]*\n$")
    message(FATAL_ERROR "${where}: stderr is not one line about the missing display:\n${said}")
  endif()
  if(NOT printed STREQUAL "")
    message(FATAL_ERROR "${where}: stdout is not empty: ${printed}")
  endif()
endforeach()
