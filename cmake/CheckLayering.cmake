cmake_minimum_required(VERSION 3.25)
# Fails when an engine file includes a header from a higher layer.
# Order, lowest first: core, the low part of app (ports, timers, pausing,
# idle functions), script (Lua, events: events wait on timers), graphics
# and media, the rest of app (the application classes and rooms), orb (its
# application and rooms derive from app's), then platform backends and the
# game.
# Usage: cmake -DSRC=<src folder> -P CheckLayering.cmake

set(APP_LOW_HEADERS
  CxClock.h CxSystemPort.h CxWindowPort.h CxPauseResume.h
  CxTimer.h CxTimerManager.h CxMainLoopHook.h CxCleaner.h CxThread.h CxKeyCodes.h CxIdleFunctions.h
  CxTimer.cpp CxTimerManager.cpp CxMainLoopHook.cpp CxThread.cpp CxKeyCodes.cpp CxIdleFunctions.cpp CxClock.cpp
  CxClipboard.h CxClipboard.cpp CxKeyState.h CxKeyState.cpp
  CxSystemPort.cpp CxClock.h CxInputTranslator.h CxInputTranslator.cpp CxPrinterPort.h CxPrinterPort.cpp
  CxModalLoop.h CxModalLoop.cpp)

function(rank_of folder header out)
  if(folder STREQUAL "core")
    set(r 0)
  elseif(folder STREQUAL "script")
    set(r 2)
  elseif(folder STREQUAL "app")
    get_filename_component(name "${header}" NAME)
    if(name IN_LIST APP_LOW_HEADERS)
      set(r 1)
    else()
      set(r 4)
    endif()
  elseif(folder STREQUAL "graphics" OR folder STREQUAL "media")
    set(r 3)
  elseif(folder STREQUAL "orb")
    set(r 5)
  elseif(folder STREQUAL "platform")
    set(r 6)
  elseif(folder STREQUAL "game")
    set(r 7)
  else()
    set(r -1)
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(failures "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  rank_of("${folder}" "${file}" own)
  if(own LESS 0)
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^#include \"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(NOT included MATCHES "/")
      continue()
    endif()
    rank_of("${target}" "${included}" theirs)
    if(theirs GREATER own)
      list(APPEND failures "${file} includes ${included}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Upward includes:\n  ${text}")
endif()
message(STATUS "layering: ${CMAKE_CURRENT_LIST_FILE}: no upward includes")
