# Every outside library the project builds on. A missing one stops the configure step with the
# Debian package that provides it (scripts/install-deps.sh installs them all); no target is
# left out quietly.

# vyx_require(<found variable> <what> <Debian packages>)
function(vyx_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found; it comes with the Debian packages: ${package} "
                        "(scripts/install-deps.sh, as root, installs every dependency)")
  endif()
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig)
vyx_require(PKG_CONFIG_FOUND "pkg-config" pkg-config)

set(VYX_BOOST_COMPONENTS program_options thread chrono filesystem system regex)
find_package(Boost 1.74 COMPONENTS ${VYX_BOOST_COMPONENTS})
vyx_require(Boost_FOUND "Boost 1.74 (${VYX_BOOST_COMPONENTS})"
  "libboost-dev libboost-{program-options,thread,chrono,filesystem,system,regex}-dev")

find_package(Protobuf)
vyx_require(Protobuf_FOUND "protobuf" libprotobuf-dev)
vyx_require(Protobuf_PROTOC_EXECUTABLE "protoc" protobuf-compiler)

pkg_check_modules(LOG4CPLUS IMPORTED_TARGET log4cplus)
vyx_require(LOG4CPLUS_FOUND "log4cplus" liblog4cplus-dev)
pkg_check_modules(ZMQ IMPORTED_TARGET libzmq)
vyx_require(ZMQ_FOUND "libzmq" libzmq3-dev)
find_path(CPPZMQ_INCLUDE_DIR zmq.hpp)
vyx_require(CPPZMQ_INCLUDE_DIR "cppzmq (zmq.hpp)" cppzmq-dev)
pkg_check_modules(CFITSIO IMPORTED_TARGET cfitsio)
vyx_require(CFITSIO_FOUND "cfitsio" libcfitsio-dev)
pkg_check_modules(WCSLIB IMPORTED_TARGET wcslib)
vyx_require(WCSLIB_FOUND "wcslib" wcslib-dev)
pkg_check_modules(URIPARSER IMPORTED_TARGET liburiparser)
vyx_require(URIPARSER_FOUND "uriparser" liburiparser-dev)
find_package(ZLIB)
vyx_require(ZLIB_FOUND "zlib" zlib1g-dev)

find_library(OPENTRACING_LIBRARY NAMES opentracing)
find_path(OPENTRACING_INCLUDE_DIR opentracing/tracer.h)
vyx_require(OPENTRACING_LIBRARY "opentracing library" libopentracing-dev)
vyx_require(OPENTRACING_INCLUDE_DIR "opentracing headers" libopentracing-dev)
add_library(vyx_opentracing INTERFACE)
target_link_libraries(vyx_opentracing INTERFACE ${OPENTRACING_LIBRARY})
target_include_directories(vyx_opentracing INTERFACE ${OPENTRACING_INCLUDE_DIR})
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
# Xlib: the real-window tests act on the windows of a viewer as a window manager would.
find_package(X11)
vyx_require(X11_FOUND "Xlib" libx11-dev)

