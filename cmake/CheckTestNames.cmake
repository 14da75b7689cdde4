# Fails when a test's name holds a value printed as raw bytes ("32-byte
# object <00-00 ...>"): such names can be neither read nor given to -R.
# Run as: cmake -DCTEST=<ctest> -DDIR=<build dir> -P CheckTestNames.cmake
execute_process(COMMAND "${CTEST}" -N --test-dir "${DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${DIR}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*-byte object[^\n]*" unreadable "${listing}")
if(unreadable)
  list(LENGTH unreadable count)
  list(GET unreadable 0 first)
  message(FATAL_ERROR "${count} test names hold raw bytes, the first: ${first}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+:" tests "${listing}")
list(LENGTH tests count)
message(STATUS "${count} test names, all readable")
