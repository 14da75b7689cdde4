# One place that sets the language standard, warnings, sanitizers and the
# include root for every target of the project, so no target drifts.

set(ELK_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")

function(elk_apply_standard target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>
    # Blend modes use float arithmetic; forbid fused multiply-add so pixels are
    # identical on machines with and without FMA.
    $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off>)
  if(ELK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror>)
  endif()
  if(ELK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
  if(ELK_BUILD_FUZZ)
    # Every object the harnesses reach carries the fuzzer's coverage counters
    # and the sanitizers' checks; only the harness executables link the
    # fuzzer's main (see fuzz/CMakeLists.txt).
    target_compile_options(${target} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # The conventional switch for checks fuzzers cannot pass (checksums):
    # only this build sets it.
    target_compile_definitions(${target} PRIVATE FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Every target made from files under src/ notes its files, so the layering
# check knows which target each file belongs to (see elk_write_layer_map).
function(elk_note_layer_files name)
  set(files "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${ELK_SOURCE_ROOT}" "${path}")
    if(NOT relative MATCHES "^\\.\\./")
      list(APPEND files "${relative}")
    endif()
  endforeach()
  if(files)
    set_property(GLOBAL APPEND PROPERTY ELK_LAYER_TARGETS ${name})
    set_property(GLOBAL PROPERTY ELK_LAYER_FILES_${name} ${files})
  endif()
endfunction()

# elk_library(NAME [OBJECT | INTERFACE] [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library unless OBJECT (kept whole in what links it) or INTERFACE
# (only links others). SOURCES lists headers too: the file lists are the
# one record of which target a file belongs to.
function(elk_library name)
  cmake_parse_arguments(ARG "OBJECT;INTERFACE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    set_property(GLOBAL APPEND PROPERTY ELK_LAYER_TARGETS ${name})
    return()
  endif()
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC "${ELK_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  elk_apply_standard(${name})
  elk_note_layer_files(${name} ${ARG_SOURCES})
endfunction()

# elk_executable(NAME [SOURCES ...] [LIBS ...])
function(elk_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${ELK_SOURCE_ROOT}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  elk_apply_standard(${name})
  elk_note_layer_files(${name} ${ARG_SOURCES})
endfunction()

# The targets a target may include from: itself and everything it links,
# directly or through others, among the noted targets.
function(elk_layer_uses target out)
  get_property(known GLOBAL PROPERTY ELK_LAYER_TARGETS)
  set(result "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(link IN_LIST known AND NOT link IN_LIST result)
        list(APPEND result ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the file -> target map and each target's uses for CheckLayering.cmake.
# Called once, after every target is made.
function(elk_write_layer_map path)
  get_property(targets GLOBAL PROPERTY ELK_LAYER_TARGETS)
  set(text "# Written by elk_write_layer_map; do not edit.\nset(ELK_LAYER_TARGETS ${targets})\n")
  foreach(target IN LISTS targets)
    get_property(files GLOBAL PROPERTY ELK_LAYER_FILES_${target})
    elk_layer_uses(${target} uses)
    string(APPEND text "set(ELK_LAYER_FILES_${target} ${files})\nset(ELK_LAYER_USES_${target} ${uses})\n")
  endforeach()
  file(WRITE "${path}" "${text}")
endfunction()

# elk_module(NAME OBJECTS <object library> [LIBS ...])
# A backend the game loads on its first use (platform/modules): the object
# library's objects and only the outside libraries behind them. The engine's
# symbols come from the executable that loads the module, which therefore
# exports them (elk_loads_modules). Modules land in ELK_MODULE_BUILD_DIR,
# beside the game's executable.
function(elk_module name)
  cmake_parse_arguments(ARG "" "OBJECTS" "LIBS" ${ARGN})
  set_target_properties(${ARG_OBJECTS} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(${name} MODULE $<TARGET_OBJECTS:${ARG_OBJECTS}>)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${ELK_MODULE_BUILD_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  elk_apply_standard(${name})
  set_property(GLOBAL APPEND PROPERTY ELK_MODULES ${name})
endfunction()

# elk_loads_modules(TARGET...)
# Executables that load modules export the engine's symbols to them and
# are built after them. They hold the whole engine, not only the parts
# they call themselves: a module may use a routine nothing else in the
# executable does (the SDL window feeds the message queue).
function(elk_loads_modules)
  get_property(modules GLOBAL PROPERTY ELK_MODULES)
  get_property(layers GLOBAL PROPERTY ELK_LAYER_TARGETS)
  set(engine "")
  foreach(layer IN LISTS layers)
    get_target_property(type ${layer} TYPE)
    if(layer MATCHES "^elk_" AND type STREQUAL "STATIC_LIBRARY" AND NOT layer STREQUAL "elk_test_support")
      list(APPEND engine $<TARGET_FILE:${layer}>)
    endif()
  endforeach()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${engine} "LINKER:--no-whole-archive")
    if(modules)
      add_dependencies(${target} ${modules})
    endif()
  endforeach()
endfunction()
