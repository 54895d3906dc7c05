# One static library per component folder; its sources are every .cpp in the folder.
set(VOSTREL_WARNINGS -Wall -Wextra)

# vostrel_component(name LINK libs... WINDOWS files...): the files listed under WINDOWS use the
# windowing toolkit and make up the library <name>_windows instead, which only the window module
# and the tests link, so that the program itself never loads the windowing libraries.
function(vostrel_component name)
  cmake_parse_arguments(C "" "" "LINK;WINDOWS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(TRANSFORM C_WINDOWS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(C_WINDOWS)
    list(REMOVE_ITEM sources ${C_WINDOWS})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/shared)
    target_compile_options(${name} PRIVATE ${VOSTREL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${C_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/shared)
    target_link_libraries(${name} INTERFACE ${C_LINK})
  endif()
  if(C_WINDOWS)
    add_library(${name}_windows STATIC ${C_WINDOWS})
    target_compile_options(${name}_windows PRIVATE ${VOSTREL_WARNINGS})
    target_link_libraries(${name}_windows PUBLIC ${name} vostrel_wx)
  endif()
endfunction()
