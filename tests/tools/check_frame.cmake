# Renders the moment 30 s into the show and checks it is a 640 x 480 PNG of
# scene 3 (order 4 starts at 27.8 s).
file(REMOVE ${OUT})
execute_process(COMMAND ${DUNES} frame --time 30 -o ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE printed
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
# PNG signature, IHDR, width 640 (0x280), height 480 (0x1e0).
if(NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000280000001e0")
  message(FATAL_ERROR "not a 640x480 PNG: ${header}")
endif()
# Compressed: under the 921,600 bytes of its pixels, which the PNG of stored
# blocks exceeded (the show's frames take about a third of them).
file(SIZE ${OUT} bytes)
if(NOT bytes LESS 921600)
  message(FATAL_ERROR "the frame's PNG takes ${bytes} bytes: not compressed")
endif()
