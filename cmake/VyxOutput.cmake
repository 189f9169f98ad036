# Every program, shared library and plug-in goes into one folder, so that programs find their
# libraries and the middleware finds its plug-ins without installation.
set(VYX_OUTPUT_DIR ${CMAKE_BINARY_DIR}/out)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VYX_OUTPUT_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VYX_OUTPUT_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_BUILD_WITH_INSTALL_RPATH OFF)
# RUNPATH (not RPATH), so LD_LIBRARY_PATH can still override for debugging.
add_link_options("LINKER:--enable-new-dtags")
