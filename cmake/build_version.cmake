# SPDX-License-Identifier: GPL-3.0-or-later
# generated/build_version.h: the version and the commit --version prints. The commit is
# read at configure time and a new commit configures again; only the -dirty mark of
# files changed since then waits for the next configure. Without git the commit is
# read from .git's own files, with no -dirty mark.

include(${CMAKE_CURRENT_LIST_DIR}/commit_from_git_files.cmake)

set(QUARNE_BUILD_COMMIT unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # Only this project's own repository: a tarball unpacked inside another clone has no commit.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(GET git_dirs 0 git_top)
    list(GET git_dirs 1 git_dir)
    file(REAL_PATH "${git_top}" git_top)
    file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_top)
    if(git_top STREQUAL source_top)
      execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
                      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE git_status ERROR_QUIET)
      if(git_status EQUAL 0 AND commit)
        set(QUARNE_BUILD_COMMIT ${commit})
      endif()
      if(EXISTS ${git_dir}/logs/HEAD)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
      endif()
    endif()
  endif()
else()
  quarne_commit_from_git_files(${CMAKE_SOURCE_DIR} commit git_files)
  if(commit)
    set(QUARNE_BUILD_COMMIT ${commit})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_files})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_version.h.in ${CMAKE_BINARY_DIR}/generated/build_version.h @ONLY)
