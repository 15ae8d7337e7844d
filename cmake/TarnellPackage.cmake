# What a user gets: the program with resources/ beside it (ResourcePath finds
# the folder beside the executable or beside its folder), the change log there
# too, and the licence texts. On Windows everything sits at the top of the folder, with the Qt
# runtime gathered by windeployqt and the compiler's runtime; the other
# libraries' DLLs come with vcpkg's X_VCPKG_APPLOCAL_DEPS_INSTALL (the
# Windows preset sets it).
if(WIN32)
  set(TARNELL_INSTALL_BINDIR .)
else()
  set(TARNELL_INSTALL_BINDIR bin)
endif()
install(TARGETS tarnell RUNTIME DESTINATION ${TARNELL_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION resources)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD_PARTY.md ${CMAKE_SOURCE_DIR}/CHANGES_LOG.md
        DESTINATION .)

if(WIN32)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${TARNELL_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)
  if(TARGET Qt6::windeployqt)
    set(windeployqt $<TARGET_FILE:Qt6::windeployqt>)
  else()
    get_target_property(qmake Qt6::qmake IMPORTED_LOCATION)
    get_filename_component(qt_tools ${qmake} DIRECTORY)
    find_program(TARNELL_WINDEPLOYQT windeployqt HINTS ${qt_tools} REQUIRED)
    set(windeployqt ${TARNELL_WINDEPLOYQT})
  endif()
  # Run on the installed program, so the package holds what it needs and
  # nothing of the build tree.
  install(CODE "
    execute_process(COMMAND \"${windeployqt}\" --release --no-translations --no-compiler-runtime
                            --no-system-d3d-compiler --no-opengl-sw
                            \"\${CMAKE_INSTALL_PREFIX}/tarnell.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)")
endif()

set(CPACK_PACKAGE_NAME tarnell)
set(CPACK_PACKAGE_VENDOR Tarnell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
string(TOLOWER ${CMAKE_SYSTEM_NAME} system_name)
set(CPACK_PACKAGE_FILE_NAME tarnell-${PROJECT_VERSION}-${system_name})
set(CPACK_GENERATOR ZIP)
# The update unpacks a release over the program's folder: the program and
# resources/ are at the top of the archive, not in a folder of their own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
