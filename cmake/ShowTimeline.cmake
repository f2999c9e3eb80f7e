# The show's timeline for what is not C++: the page's script and the test
# scripts get the scenes' names, first orders and rows and the show's end from
# show/ShowTimeline.h, and the song's tempo from data/SongBlob.h, read here
# as they stand (one row a line), so that the headers stay their one home.
# A change to either configures the build again. The seconds are worked out
# here as the C++ works them out; tests/show/TimelineFactsTest compares the
# two.
set(dunes_timeline_header ${PROJECT_SOURCE_DIR}/show/ShowTimeline.h)
set(dunes_song_header ${PROJECT_SOURCE_DIR}/data/SongBlob.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${dunes_timeline_header} ${dunes_song_header})

# One "inline constexpr int NAME = N;" line of a header.
function(dunes_read_constant header name out)
  file(STRINGS ${header} line REGEX "^inline constexpr int ${name} = [0-9]+;")
  list(LENGTH line count)
  if(NOT count EQUAL 1)
    file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${header})
    message(FATAL_ERROR "${shown}: expected one line 'inline constexpr int ${name} = N;', found ${count}")
  endif()
  string(REGEX MATCH "= ([0-9]+)" match "${line}")
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

dunes_read_constant(${dunes_song_header} songSpeed dunes_song_speed)
dunes_read_constant(${dunes_song_header} songBpm dunes_song_bpm)
dunes_read_constant(${dunes_song_header} songRowsPerOrder dunes_rows_per_order)
dunes_read_constant(${dunes_timeline_header} showEndOrder DUNES_SHOW_END_ORDER)
dunes_read_constant(${dunes_timeline_header} showEndRow DUNES_SHOW_END_ROW)

# The player's tick (music/Tempo.h) in whole numbers, and its 20 ms blocks
# (music/Output.h).
math(EXPR dunes_frames_per_row "${dunes_song_speed} * (${DUNES_OUTPUT_RATE} * 5 / (2 * ${dunes_song_bpm}))")
math(EXPR dunes_block_frames "(${DUNES_OUTPUT_RATE} * 20 / 1000 + 3) & ~3")

# Seconds (three decimals) from which a position is heard: from the start of
# the block its row begins in.
function(dunes_heard_from order row out)
  math(EXPR frame "(${order} * ${dunes_rows_per_order} + ${row}) * ${dunes_frames_per_row}")
  math(EXPR frame "${frame} / ${dunes_block_frames} * ${dunes_block_frames}")
  math(EXPR whole "${frame} / ${DUNES_OUTPUT_RATE}")
  math(EXPR thousandths "${frame} % ${DUNES_OUTPUT_RATE} * 1000 / ${DUNES_OUTPUT_RATE} + 1000")
  string(SUBSTRING ${thousandths} 1 3 thousandths)
  set(${out} "${whole}.${thousandths}" PARENT_SCOPE)
endfunction()

file(STRINGS ${dunes_timeline_header} dunes_rows REGEX "^    {\"[^\"]+\", [0-9]+, [0-9]+, {")
set(DUNES_SCENE_NAMES "")
set(DUNES_SCENE_FIRST_ORDERS "")
set(DUNES_SCENE_FIRST_ROWS "")
set(DUNES_SCENE_FIRST_SECONDS "")
foreach(row IN LISTS dunes_rows)
  string(REGEX MATCH "^    {\"([^\"]+)\", ([0-9]+), ([0-9]+)," match "${row}")
  list(APPEND DUNES_SCENE_NAMES "${CMAKE_MATCH_1}")
  list(APPEND DUNES_SCENE_FIRST_ORDERS ${CMAKE_MATCH_2})
  list(APPEND DUNES_SCENE_FIRST_ROWS ${CMAKE_MATCH_3})
  dunes_heard_from(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} seconds)
  list(APPEND DUNES_SCENE_FIRST_SECONDS ${seconds})
endforeach()
list(LENGTH DUNES_SCENE_NAMES DUNES_SCENE_COUNT)
if(DUNES_SCENE_COUNT EQUAL 0)
  message(FATAL_ERROR "show/ShowTimeline.h: no row '    {\"Name\", firstOrder, firstRow, {...}, factory},' found")
endif()
dunes_heard_from(${DUNES_SHOW_END_ORDER} ${DUNES_SHOW_END_ROW} DUNES_SHOW_END_SECONDS)

# What the test scripts get, with the output rate: "NAME=value" items for a
# test's ENVIRONMENT property (lists joined by spaces).
string(REPLACE ";" " " dunes_names_spaced "${DUNES_SCENE_NAMES}")
string(REPLACE ";" " " dunes_seconds_spaced "${DUNES_SCENE_FIRST_SECONDS}")
set(DUNES_FACTS_ENVIRONMENT
  DUNES_OUTPUT_RATE=${DUNES_OUTPUT_RATE}
  DUNES_SCENE_COUNT=${DUNES_SCENE_COUNT}
  "DUNES_SCENE_NAMES=${dunes_names_spaced}"
  "DUNES_SCENE_FIRST_SECONDS=${dunes_seconds_spaced}"
  DUNES_SHOW_END_ORDER=${DUNES_SHOW_END_ORDER}
  DUNES_SHOW_END_ROW=${DUNES_SHOW_END_ROW}
  DUNES_SHOW_END_SECONDS=${DUNES_SHOW_END_SECONDS})

# And what the page gets (platform/web/dunes-facts.js.in): the scenes as
# JavaScript objects.
set(DUNES_SCENES_JS "")
foreach(name order row seconds IN ZIP_LISTS DUNES_SCENE_NAMES DUNES_SCENE_FIRST_ORDERS DUNES_SCENE_FIRST_ROWS
        DUNES_SCENE_FIRST_SECONDS)
  string(APPEND DUNES_SCENES_JS "\n  { name: '${name}', order: ${order}, row: ${row}, seconds: ${seconds} },")
endforeach()

# And the scripts run by hand from a build (tools/song_spectrogram.sh):
# the same facts in a file for the shell to source.
set(dunes_facts_shell "# Written by the build (cmake/ShowTimeline.cmake) from the show's own definitions.\n")
foreach(item IN LISTS DUNES_FACTS_ENVIRONMENT)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" match "${item}")
  string(APPEND dunes_facts_shell "${CMAKE_MATCH_1}='${CMAKE_MATCH_2}'\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/show-facts.sh CONTENT "${dunes_facts_shell}")
