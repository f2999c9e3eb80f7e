# Renders the moment 30 s into the show and checks it is a 640 x 480 PNG of
# scene 3 (order 4 starts at 27.8 s); with -DSIZE=2560x1440, a PNG of that
# size (its lead-in at 2 fps, so as not to draw 70 large frames).
file(REMOVE ${OUT})
set(size_args)
set(expected_size "00000280000001e0") # 640 x 480
if(DEFINED SIZE)
  set(size_args --size ${SIZE} --fps 2)
  string(REGEX MATCH "^([0-9]+)x([0-9]+)$" parsed ${SIZE})
  math(EXPR w "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR h "${CMAKE_MATCH_2}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING ${w} 2 -1 w)
  string(SUBSTRING ${h} 2 -1 h)
  string(TOLOWER "0000000${w}" w)
  string(TOLOWER "0000000${h}" h)
  string(LENGTH ${w} wl)
  string(LENGTH ${h} hl)
  math(EXPR wl "${wl} - 8")
  math(EXPR hl "${hl} - 8")
  string(SUBSTRING ${w} ${wl} 8 w)
  string(SUBSTRING ${h} ${hl} 8 h)
  set(expected_size "${w}${h}")
endif()
execute_process(COMMAND ${DUNES} frame --time 30 ${size_args} -o ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE printed
                ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dunes frame failed: ${status}")
endif()
# The status line goes to standard error, which leaves standard output to
# a frame written there (-o -).
if(NOT said MATCHES "^dunes frame: scene 3 at order 4")
  message(FATAL_ERROR "unexpected scene: ${said}")
endif()
if(NOT printed STREQUAL "")
  message(FATAL_ERROR "dunes frame wrote to standard output: ${printed}")
endif()
file(READ ${OUT} header LIMIT 24 HEX)
# PNG signature, IHDR, width and height (640 x 480: 0x280, 0x1e0).
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452${expected_size}")
  message(FATAL_ERROR "not a PNG of the size asked for: ${header}")
endif()
# Compressed: under the 921,600 bytes of its pixels, which the PNG of stored
# blocks exceeded (the show's frames take about a third of them).
file(SIZE ${OUT} bytes)
if(NOT bytes LESS 921600)
  message(FATAL_ERROR "the frame's PNG takes ${bytes} bytes: not compressed")
endif()
