if(LORVANE_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Qt's shared libraries are not built with -fsanitize=vptr RTTI.
        list(APPEND _san -fno-sanitize=vptr)
    endif()
    add_compile_options(${_san})
    add_link_options(${_san})
endif()
