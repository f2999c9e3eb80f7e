# Read by cpack before it packs: without SOURCE_DATE_EPOCH from outside, the
# package's times are those of the changelog's latest entry, so that two
# builds of one source give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_DUNES_CHANGELOG}" signed REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${signed}")
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date in the changelog's latest entry: '${signed}'")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
