# One fuzzer run for CTest: a fresh work folder (new inputs land there, never
# in the committed corpus), then the fuzzer; any finding fails the test.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(_artifacts "${WORK}/../../artifacts" ABSOLUTE)
file(MAKE_DIRECTORY "${_artifacts}")
execute_process(COMMAND "${FUZZER}" ${ARGS} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${_rc})")
endif()
