# One warning set for all of the project's own targets.
add_library(lorvane_warnings INTERFACE)
target_compile_options(lorvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(lorvane_warnings INTERFACE -Wshadow-uncaptured-local)
else()
    target_compile_options(lorvane_warnings INTERFACE -Wshadow=local)
endif()
if(LORVANE_WERROR)
    target_compile_options(lorvane_warnings INTERFACE -Werror)
endif()
