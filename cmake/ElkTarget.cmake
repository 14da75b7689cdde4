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
endfunction()

# elk_library(NAME [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(elk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${ELK_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  elk_apply_standard(${name})
endfunction()

# elk_executable(NAME [SOURCES ...] [LIBS ...])
function(elk_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${ELK_SOURCE_ROOT}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  elk_apply_standard(${name})
endfunction()
