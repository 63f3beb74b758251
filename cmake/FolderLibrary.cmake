# Each folder of src/ is one static library. It sees its own headers and
# those of the libraries it links, and no others: every folder's headers are
# offered under build/include/<folder>/<folder>/ (a link to the folder), and
# a library's include path names only its own and, through its links, those
# beneath it. An include of a folder above is a file the compiler cannot find.
#
#   vemra_folder_library(<folder> LINKS <libraries beneath it> ...
#                        EXCLUDE <sources built apart> ...)
#
# makes the library vemra_<folder> from the folder's sources (main.cpp, an
# executable's entry, left out), its forms and its generated form headers.
function(vemra_folder_library folder)
  cmake_parse_arguments(arg "" "" "LINKS;EXCLUDE" ${ARGN})
  set(target vemra_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(arg_EXCLUDE)
    list(REMOVE_ITEM sources ${arg_EXCLUDE})
  endif()
  add_library(${target} STATIC ${sources})

  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  # The form headers (ui_*.h) are part of the folder's interface.
  target_include_directories(${target} PUBLIC ${root}
    ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
  target_link_libraries(${target} PUBLIC vemra_settings ${arg_LINKS})
endfunction()
