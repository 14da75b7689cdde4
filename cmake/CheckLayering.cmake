cmake_minimum_required(VERSION 3.25)
# Fails when a file under src/ includes a header of a target its own target
# does not link, directly or through others, or when a file is in no
# target's file list. Which target a file belongs to and what each target
# links come from the build itself (elk_write_layer_map), so a new file
# needs no second list.
# Usage: cmake -DSRC=<src folder> -DMAP=<layer map> -P CheckLayering.cmake

include("${MAP}")

foreach(target IN LISTS ELK_LAYER_TARGETS)
  foreach(file IN LISTS ELK_LAYER_FILES_${target})
    set(owner_${file} ${target})
  endforeach()
endforeach()

set(failures "")
file(GLOB_RECURSE present RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
foreach(file IN LISTS present)
  if(NOT DEFINED owner_${file})
    list(APPEND failures "${file} is in no target's file list")
  endif()
endforeach()

foreach(target IN LISTS ELK_LAYER_TARGETS)
  foreach(file IN LISTS ELK_LAYER_FILES_${target})
    if(NOT EXISTS "${SRC}/${file}")
      continue()
    endif()
    file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(DEFINED owner_${included})
        set(theirs ${owner_${included}})
      elseif(EXISTS "${SRC}/${included}")
        set(theirs "no target")
      else()
        continue()  # not a file of src/ (a system header included with quotes)
      endif()
      if(theirs STREQUAL target OR theirs IN_LIST ELK_LAYER_USES_${target})
        continue()
      endif()
      list(JOIN ELK_LAYER_USES_${target} " " uses)
      list(APPEND failures "${file} (${target}) includes ${included} (${theirs}); ${target} may use: ${uses}")
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layering:\n  ${text}")
endif()
message(STATUS "layering: every include points down")
