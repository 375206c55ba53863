# lorvane_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable, each of its tests registered with CTest.
# Tests find shared fixtures through LORVANE_FIXTURES and the project's own
# through LORVANE_TESTDATA.
function(lorvane_add_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main lorvane_warnings lorvane_testsupport)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${T_NAME}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "LORVANE_FIXTURES=${LORVANE_SHARED_FIXTURES};LORVANE_TESTDATA=${CMAKE_SOURCE_DIR}/tests/data;LORVANE_BIN_DIR=${LORVANE_BIN_DIR}")
endfunction()
