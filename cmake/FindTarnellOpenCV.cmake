# Provides tarnell::opencv (core, imgproc, calib3d) for the program and
# tarnell::opencv_imgcodecs, which only tests use as an independent PNG reader:
# on Debian it loads GDAL, poppler and more, ~40 MB resident, so the program
# reads and writes PNG through libpng itself (common/png_codec). Uses OpenCV's
# own package file where one exists (vcpkg, full installs); Debian's split -dev
# packages ship none, so the modules are found by hand there.
find_package(OpenCV QUIET COMPONENTS core imgproc imgcodecs calib3d)
add_library(tarnell_opencv INTERFACE)
add_library(tarnell::opencv ALIAS tarnell_opencv)
add_library(tarnell_opencv_imgcodecs INTERFACE)
add_library(tarnell::opencv_imgcodecs ALIAS tarnell_opencv_imgcodecs)
target_link_libraries(tarnell_opencv_imgcodecs INTERFACE tarnell_opencv)
if(OpenCV_FOUND)
  target_include_directories(tarnell_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(tarnell_opencv INTERFACE opencv_core opencv_imgproc opencv_calib3d)
  target_link_libraries(tarnell_opencv_imgcodecs INTERFACE opencv_imgcodecs)
else()
  find_path(TARNELL_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  target_include_directories(tarnell_opencv SYSTEM INTERFACE ${TARNELL_OPENCV_INCLUDE})
  foreach(module core imgproc calib3d imgcodecs)
    find_library(TARNELL_OPENCV_${module} opencv_${module} REQUIRED)
  endforeach()
  target_link_libraries(tarnell_opencv INTERFACE ${TARNELL_OPENCV_core} ${TARNELL_OPENCV_imgproc}
                                                 ${TARNELL_OPENCV_calib3d})
  target_link_libraries(tarnell_opencv_imgcodecs INTERFACE ${TARNELL_OPENCV_imgcodecs})
endif()
