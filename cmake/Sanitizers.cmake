if(LORVANE_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Qt's shared libraries are not built with -fsanitize=vptr RTTI.
        list(APPEND _san -fno-sanitize=vptr)
    endif()
    add_compile_options(${_san})
    add_link_options(${_san})
endif()

# The fuzz targets share the sanitizer build: every library carries the
# fuzzer's coverage hooks, and only the fuzz programs link libFuzzer itself.
if(LORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LORVANE_FUZZ needs clang")
    endif()
    if(NOT LORVANE_SANITIZE)
        message(FATAL_ERROR "LORVANE_FUZZ needs LORVANE_SANITIZE")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
