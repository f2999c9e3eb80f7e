# The output rate for what is not C++: the page's script and the tests'
# scripts get it from app/OutputRate.h, read here, so that the header stays
# its one home. A change to the header configures the build again.
set(dunes_rate_header ${PROJECT_SOURCE_DIR}/app/OutputRate.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dunes_rate_header})
file(STRINGS ${dunes_rate_header} dunes_rate_line REGEX "^constexpr int outputRate = [0-9]+;$")
list(LENGTH dunes_rate_line dunes_rate_lines)
if(NOT dunes_rate_lines EQUAL 1)
  message(FATAL_ERROR "app/OutputRate.h: expected one line 'constexpr int outputRate = N;', found ${dunes_rate_lines}")
endif()
string(REGEX MATCH "outputRate = ([0-9]+)" dunes_rate_match "${dunes_rate_line}")
set(DUNES_OUTPUT_RATE ${CMAKE_MATCH_1})
