# Provides the target tarnell::libzip. vcpkg installs libzip's own package
# file; on Debian the library is found through pkg-config, as it always was.
add_library(tarnell_libzip INTERFACE)
add_library(tarnell::libzip ALIAS tarnell_libzip)
if(VCPKG_TOOLCHAIN)
  find_package(libzip CONFIG REQUIRED)
  target_link_libraries(tarnell_libzip INTERFACE libzip::zip)
else()
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  target_link_libraries(tarnell_libzip INTERFACE PkgConfig::LIBZIP)
endif()
