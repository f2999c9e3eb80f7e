# The show's facts for what is not C++ (the page's script, the test scripts,
# the manual page): the output rate, the song's block, the scenes' names and
# starts and the show's end, printed by tools/show_facts/show_facts.cpp from
# the show's own definitions, compiled and run here as the build configures.
# A change to a header it reads configures the build again.
set(dunes_facts_source ${PROJECT_SOURCE_DIR}/tools/show_facts/show_facts.cpp)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${dunes_facts_source} ${PROJECT_SOURCE_DIR}/show/ShowTimeline.h ${PROJECT_SOURCE_DIR}/app/SceneSchedule.h
  ${PROJECT_SOURCE_DIR}/app/OutputRate.h ${PROJECT_SOURCE_DIR}/data/SongBlob.h ${PROJECT_SOURCE_DIR}/data/SongCues.h
  ${PROJECT_SOURCE_DIR}/music/Output.h ${PROJECT_SOURCE_DIR}/music/Tempo.h)

# The browser's build runs it in node, as one script with its WebAssembly
# inside; the Windows cross build has no use for the facts.
set(dunes_facts_program ${CMAKE_BINARY_DIR}/CMakeFiles/show_facts${CMAKE_EXECUTABLE_SUFFIX})
set(dunes_facts_run ${dunes_facts_program})
set(dunes_facts_link "")
if(EMSCRIPTEN)
  find_program(NODE node REQUIRED)
  set(dunes_facts_run ${NODE} ${dunes_facts_program})
  set(dunes_facts_link LINK_OPTIONS "SHELL:-s SINGLE_FILE=1")
elseif(CMAKE_CROSSCOMPILING)
  message(STATUS "The show's facts are left out: a cross build cannot run show_facts")
  return()
endif()

try_compile(dunes_facts_compiled
  SOURCES ${dunes_facts_source} NO_CACHE
  CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
  ${dunes_facts_link}
  CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
  OUTPUT_VARIABLE dunes_facts_compile_output
  COPY_FILE ${dunes_facts_program})
if(NOT dunes_facts_compiled)
  message(FATAL_ERROR "tools/show_facts/show_facts.cpp does not build:\n${dunes_facts_compile_output}")
endif()
execute_process(COMMAND ${dunes_facts_run} RESULT_VARIABLE dunes_facts_ran OUTPUT_VARIABLE dunes_facts
                ERROR_VARIABLE dunes_facts_errors)
if(NOT dunes_facts_ran EQUAL 0)
  message(FATAL_ERROR "show_facts ended with '${dunes_facts_ran}':\n${dunes_facts_errors}")
endif()
cmake_language(EVAL CODE "${dunes_facts}")
foreach(fact DUNES_OUTPUT_RATE DUNES_BLOCK_FRAMES DUNES_SCENE_COUNT DUNES_SCENE_NAMES DUNES_SCENE_FIRST_ORDERS
             DUNES_SCENE_FIRST_ROWS DUNES_SCENE_FIRST_SECONDS DUNES_SHOW_END_ORDER DUNES_SHOW_END_ROW
             DUNES_SHOW_END_SECONDS DUNES_PAGE_REQUESTS_JS DUNES_PAGE_CONTROLS_JS DUNES_PAGE_KEYS_JS)
  if("${${fact}}" STREQUAL "")
    message(FATAL_ERROR "show_facts printed no ${fact}:\n${dunes_facts}")
  endif()
endforeach()

# What the test scripts get: "NAME=value" items for a test's ENVIRONMENT
# property (lists joined by spaces).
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
set(dunes_facts_shell "# Written by the build (cmake/ShowFacts.cmake) from the show's own definitions.\n")
foreach(item IN LISTS DUNES_FACTS_ENVIRONMENT)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" match "${item}")
  string(APPEND dunes_facts_shell "${CMAKE_MATCH_1}='${CMAKE_MATCH_2}'\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/show-facts.sh CONTENT "${dunes_facts_shell}")
