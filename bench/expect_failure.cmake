# Runs a benchmark program that cannot measure (cmake -P, with -D PROGRAM, ARGUMENT (optional),
# LINE and TEMP, the program's temporary folder): it must end with 1, not a crash, say LINE, and
# leave nothing in TEMP.
file(REMOVE_RECURSE ${TEMP})
file(MAKE_DIRECTORY ${TEMP})
set(ENV{TMPDIR} ${TEMP})
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result STREQUAL "1")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}, not 1")
endif()
string(FIND "${output}" "${LINE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} did not say: ${LINE}")
endif()
file(GLOB left ${TEMP}/*)
if(left)
  message(FATAL_ERROR "${PROGRAM} left behind: ${left}")
endif()
