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
