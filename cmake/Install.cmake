# Installing: the program, its workbook reader (which it finds beside itself)
# and its data tool, the menu entry and its icon.
#
# The program's data folder is its working folder at start, so the menu entry
# starts it in one fixed folder, VEMRA_DATA_FOLDER (made with
# `vemra-data init` by the account that runs the program), and names the
# installed executable by its full path under the prefix given at install
# time (`cmake --install build --prefix DIR`).
include(GNUInstallDirs)
set(VEMRA_DATA_FOLDER "/srv/vemra" CACHE PATH
    "The data folder that the installed menu entry starts vemra in")

install(TARGETS vemra vemra-workbook-reader vemra-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(desktop_entry ${PROJECT_SOURCE_DIR}/resources/vemra.desktop)
set(desktop_entry_out ${CMAKE_BINARY_DIR}/install/vemra.desktop)
install(CODE "
  set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vemra\")
  if(program MATCHES \" \")
    set(program \"\\\"\${program}\\\"\")
  endif()
  file(READ \"${desktop_entry}\" entry)
  string(REGEX REPLACE \"\\nExec=[^\\n]*\" \"\\nExec=\${program}\" entry \"\${entry}\")
  string(REGEX REPLACE \"\\nPath=[^\\n]*\" \"\\nPath=${VEMRA_DATA_FOLDER}\" entry \"\${entry}\")
  file(WRITE \"${desktop_entry_out}\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${desktop_entry_out}\")
")
install(FILES ${PROJECT_SOURCE_DIR}/resources/vemra.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
