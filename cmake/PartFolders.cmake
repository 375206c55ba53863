# lorvane_add_part_folders()
# Adds every sub-folder of the current source folder that has its own
# CMakeLists.txt, in name order, so that a new part needs no edit here.
function(lorvane_add_part_folders)
    file(GLOB _parts LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _parts)
    foreach(part IN LISTS _parts)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/CMakeLists.txt)
            add_subdirectory(${part})
        endif()
    endforeach()
endfunction()

# lorvane_check_part_folders()
# Fails when a CMakeLists.txt below the current source folder is reached by
# no add_subdirectory: a folder whose parent has no CMakeLists.txt, or whose
# parent forgot lorvane_add_part_folders(), would otherwise go silently
# unbuilt. Call it after the folder's parts are added.
function(lorvane_check_part_folders)
    file(GLOB_RECURSE _lists LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    set(_added)
    set(_todo ${CMAKE_CURRENT_SOURCE_DIR})
    while(_todo)
        list(POP_FRONT _todo _dir)
        get_property(_subs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _added ${_subs})
        list(APPEND _todo ${_subs})
    endwhile()
    foreach(_list IN LISTS _lists)
        get_filename_component(_dir ${_list} DIRECTORY)
        if(NOT _dir IN_LIST _added)
            message(FATAL_ERROR "${_dir} has a CMakeLists.txt that no folder above adds: "
                                "give its parent a CMakeLists.txt calling lorvane_add_part_folders()")
        endif()
    endforeach()
endfunction()
