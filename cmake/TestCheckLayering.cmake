cmake_minimum_required(VERSION 3.25)
# The layering check's own test: in a scratch copy of src/, each case plants
# one include (or one stray file), runs the check and expects it to fail
# naming that file; the untouched copy must pass.
# Usage: cmake -DSRC=<src folder> -DMAP=<layer map> -DWORK=<scratch folder> -P TestCheckLayering.cmake

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SRC}/" DESTINATION "${WORK}/src")

function(run_check out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src -DMAP=${MAP} -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${output}${error}" PARENT_SCOPE)
endfunction()

run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the untouched copy fails the check:\n${text}")
endif()

# file | line planted at its end | what the failure must say
set(cases
  "core/CxString.cpp|#include \"graphics/CxSprite.h\"|core/CxString.cpp (elk_core) includes graphics/CxSprite.h"
  "base/CxTimer.cpp|#include \"script/CxLuaEngine.h\"|base/CxTimer.cpp (elk_base) includes script/CxLuaEngine.h"
  "graphics/CxSprite.cpp|#include \"media/CxMovieDriver.h\"|graphics/CxSprite.cpp (elk_graphics) includes media/CxMovieDriver.h"
  "ui/CxButton.h|#include \"app/CxApp.h\"|ui/CxButton.h (elk_ui) includes app/CxApp.h"
  "app/CxApp.cpp|#include \"orb/COrbApp.h\"|app/CxApp.cpp (elk_app) includes orb/COrbApp.h"
  "game/FrameCapture.cpp|#include \"platform/null/NullScreen.h\"|game/FrameCapture.cpp (heartline_game) includes platform/null/NullScreen.h"
  "core/CxStray.h|#pragma once|core/CxStray.h is in no target's file list")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  set(path "${WORK}/src/${file}")
  set(original "")
  if(EXISTS "${path}")
    file(READ "${path}" original)
  endif()
  file(APPEND "${path}" "\n${line}\n")
  run_check(result text)
  if(result EQUAL 0)
    list(APPEND failures "${file}: the check passed with '${line}'")
  else()
    string(FIND "${text}" "${expected}" at)
    if(at LESS 0)
      list(APPEND failures "${file}: the check failed without saying '${expected}':\n${text}")
    endif()
  endif()
  if(original STREQUAL "")
    file(REMOVE "${path}")
  else()
    file(WRITE "${path}" "${original}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layering check missed:\n  ${text}")
endif()
message(STATUS "layering check: every planted include was caught")
