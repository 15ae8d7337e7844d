# Provides the target tarnell::opencv. Uses OpenCV's own package file where
# one exists (vcpkg, full installs); Debian's split -dev packages ship none,
# so the four modules are found by hand there.
find_package(OpenCV QUIET COMPONENTS core imgproc imgcodecs calib3d)
add_library(tarnell_opencv INTERFACE)
add_library(tarnell::opencv ALIAS tarnell_opencv)
if(OpenCV_FOUND)
  target_include_directories(tarnell_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(tarnell_opencv INTERFACE ${OpenCV_LIBS})
else()
  find_path(TARNELL_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  target_include_directories(tarnell_opencv SYSTEM INTERFACE ${TARNELL_OPENCV_INCLUDE})
  foreach(module core imgproc imgcodecs calib3d)
    find_library(TARNELL_OPENCV_${module} opencv_${module} REQUIRED)
    target_link_libraries(tarnell_opencv INTERFACE ${TARNELL_OPENCV_${module}})
  endforeach()
endif()
