# source_date_epoch(<var>): the time the sources are from, in seconds since 1970, so that
# a build dates what it makes by its sources and not by the clock: SOURCE_DATE_EPOCH when
# set, else the last commit's time when the sources are a git work tree of their own (the
# tree is configured again at each commit), else the newest changelog entry's date.
function(source_date_epoch var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${var} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dirs ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(LENGTH git_dirs count)
    if(status EQUAL 0 AND count EQUAL 2)
      list(GET git_dirs 0 top)
      list(GET git_dirs 1 git_dir)
      file(REAL_PATH ${top} top)
      file(REAL_PATH ${PROJECT_SOURCE_DIR} source)
    endif()
    if(status EQUAL 0 AND top STREQUAL source)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE time ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(time MATCHES "^[0-9]+$")
        # A commit or a checkout moves HEAD and writes its log.
        foreach(moved logs/HEAD HEAD)
          if(EXISTS ${git_dir}/${moved})
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND
                         PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/${moved})
          endif()
        endforeach()
        set(${var} ${time} PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${signature}")
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE time
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the build: set SOURCE_DATE_EPOCH "
                        "(the newest entry of CHANGELOG has none that date reads: ${date})")
  endif()
  set(${var} ${time} PARENT_SCOPE)
endfunction()
