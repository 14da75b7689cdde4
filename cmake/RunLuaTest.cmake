# Runs one Lua test file as the start-up script of a fresh data folder.
# -DEXE=heartline -DSCRIPT=file.lua -DWORK=scratch folder -DCONTENT=built pack
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data" "${WORK}/home" "${WORK}/run")
configure_file("${SCRIPT}" "${WORK}/data/startup.lua" COPYONLY)
# The game ends at start-up without its three cursor pictures: the folder
# holds them and the script, nothing else.
file(COPY "${CONTENT}/Common/arrow.tga" "${CONTENT}/Common/arrow_highlight.tga" "${CONTENT}/Common/arrow_handPoint.png"
     DESTINATION "${WORK}/data/Common")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{XDG_CONFIG_HOME} "${WORK}/home")
set(ENV{XDG_DATA_HOME} "${WORK}/home")
execute_process(
  COMMAND "${EXE}" --headless --data "${WORK}/data" --options "${WORK}/options.ini" --frames 30 --fixed-step 16
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "heartline exited with ${code}")
endif()
