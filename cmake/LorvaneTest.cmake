# lorvane_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable, each of its tests registered with CTest.
# Tests find shared fixtures, the project's own test data and the program's
# folder through testsupport (built-in paths, overridable by LORVANE_FIXTURES,
# LORVANE_TESTDATA and LORVANE_BIN_DIR).
function(lorvane_add_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
    # Window tests exist only with the windows.
    if(T_GUI AND NOT LORVANE_GUI)
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    # Window tests bring their own main(), which creates the application object.
    if(T_GUI)
        set(_gtest GTest::gtest)
    else()
        set(_gtest GTest::gtest GTest::gtest_main)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${_gtest} lorvane_warnings lorvane_tests_support)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    # Window tests run on the offscreen platform with the fixed screen of
    # tests/offscreen.json, whatever the caller's environment says: a plain
    # ctest is as green as the one scripts/test runs.
    set(_properties)
    if(T_GUI)
        set(_properties PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/offscreen.json")
    endif()
    gtest_discover_tests(${T_NAME}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        ${_properties})
endfunction()
