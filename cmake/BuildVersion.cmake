# DUNES_VERSION: the version the programs say and the package carries. In a
# git checkout it is the project's version with the count of commits
# (1.0.0+git339), so that each commit's package is newer than the one
# before and installs over it; the build configures itself again when a
# commit is made. A source without .git (a tarball) gives the plain version;
# -DDUNES_BUILD_NUMBER=N sets the count by hand. A shallow clone counts only
# the commits it holds: build packages from a full one.
set(DUNES_BUILD_NUMBER "" CACHE STRING "The build's number after the version (empty: the count of git commits)")
set(dunes_build_number "${DUNES_BUILD_NUMBER}")
if(dunes_build_number STREQUAL "" AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-list --count HEAD
                    OUTPUT_VARIABLE dunes_commits RESULT_VARIABLE dunes_git_status
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(dunes_git_status EQUAL 0 AND dunes_commits MATCHES "^[0-9]+$")
      set(dunes_build_number ${dunes_commits})
    endif()
    # The reflog of HEAD grows with every commit, checkout and merge.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE dunes_git_dir RESULT_VARIABLE dunes_git_status
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(dunes_git_status EQUAL 0 AND EXISTS ${dunes_git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dunes_git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(dunes_build_number STREQUAL "")
  set(DUNES_VERSION ${PROJECT_VERSION})
elseif(dunes_build_number MATCHES "^[0-9]+$")
  set(DUNES_VERSION ${PROJECT_VERSION}+git${dunes_build_number})
else()
  message(FATAL_ERROR "DUNES_BUILD_NUMBER must be a whole number, not '${dunes_build_number}'")
endif()
