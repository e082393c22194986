# The tools of the whole-process measurements (bench/memory, bench/compare-builds), for this tree
# or for an older one: an older tree gets them through CMAKE_PROJECT_INCLUDE. They are added once
# the top directory has been read, when the core and the viewer's library exist.
set(KALIVOR_BENCH_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "Folder of the whole-process tools")

function(kalivor_add_process_tools)
  if(TARGET kalivor_core AND NOT TARGET ResidentAfterLoad)
    add_executable(ResidentAfterLoad ${KALIVOR_BENCH_TOOLS_DIR}/ResidentAfterLoad.cpp)
    target_link_libraries(ResidentAfterLoad PRIVATE kalivor_core)
    set_target_properties(ResidentAfterLoad PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endif()
  if(TARGET kalivor_app AND NOT TARGET ViewerOpen)
    add_executable(ViewerOpen ${KALIVOR_BENCH_TOOLS_DIR}/ViewerOpen.cpp)
    target_link_libraries(ViewerOpen PRIVATE kalivor_app)
    set_target_properties(ViewerOpen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endif()
endfunction()

get_property(deferred GLOBAL PROPERTY KALIVOR_PROCESS_TOOLS_DEFERRED)
if(NOT deferred)
  set_property(GLOBAL PROPERTY KALIVOR_PROCESS_TOOLS_DEFERRED ON)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kalivor_add_process_tools)
endif()
