# source_date_epoch(<var> <source dir>): the time the sources are from, in seconds since
# 1970, so that a build dates what it makes by its sources and not by the clock:
# SOURCE_DATE_EPOCH when set, else the last commit's time when the sources are a git work
# tree of their own, else the newest changelog entry's date. Also run by cpack (through
# cpack_options.cmake), whose build of the tree may configure it again.
function(source_date_epoch var source)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${var} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  source_git_dir(git_dir ${source})
  if(git_dir)
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE time ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(time MATCHES "^[0-9]+$")
      set(${var} ${time} PARENT_SCOPE)
      return()
    endif()
  endif()
  file(STRINGS ${source}/CHANGELOG signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${signature}")
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE time
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the build: set SOURCE_DATE_EPOCH "
                        "(the newest entry of CHANGELOG has none that date reads: ${date})")
  endif()
  set(${var} ${time} PARENT_SCOPE)
endfunction()

# source_git_dir(<var> <source dir>): git's directory for the sources when they are a work
# tree of their own (not files inside another one), else empty.
function(source_git_dir var source)
  set(${var} "" PARENT_SCOPE)
  execute_process(COMMAND git rev-parse --show-toplevel --absolute-git-dir
                  WORKING_DIRECTORY ${source} OUTPUT_VARIABLE dirs ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  string(REPLACE "\n" ";" dirs "${dirs}")
  list(LENGTH dirs count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 2)
    return()
  endif()
  list(GET dirs 0 top)
  list(GET dirs 1 git_dir)
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${source} source)
  if(top STREQUAL source)
    set(${var} ${git_dir} PARENT_SCOPE)
  endif()
endfunction()
