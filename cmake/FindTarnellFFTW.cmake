# Provides the target tarnell::fftw (single-precision FFTW). vcpkg installs a
# package file for it; Debian's libfftw3-dev ships only a pkg-config file for
# the single-precision library.
find_package(FFTW3f CONFIG QUIET)
add_library(tarnell_fftw INTERFACE)
add_library(tarnell::fftw ALIAS tarnell_fftw)
if(FFTW3f_FOUND)
  target_link_libraries(tarnell_fftw INTERFACE FFTW3::fftw3f)
else()
  pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
  target_link_libraries(tarnell_fftw INTERFACE PkgConfig::FFTW3F)
endif()
