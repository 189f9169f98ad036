# Precompiled headers for the heavy outside headers. Each header set is compiled once per kind of
# code (library code -fPIC, programs -fPIE) in a donor target; the targets of that kind reuse it
# (REUSE_FROM). vyx_precompile_headers_in, called by the top-level CMakeLists.txt, assigns every
# compiled target its set:
#   test        test programs (GoogleTest and GoogleMock)
#   qt          display code that links Qt5::Widgets
#   qt-test     headless Qt test programs: qt and test
# GCC warns (-Winvalid-pch) and reads the headers as text where a PCH does not fit.
set(VYX_PCH_STANDARD <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <string>
                     <thread> <vector>)
set(VYX_PCH_TEST ${VYX_PCH_STANDARD} <gtest/gtest.h> <gmock/gmock.h>)
set(VYX_PCH_QT ${VYX_PCH_STANDARD} <QtCore> <QtGui> <QtWidgets>)
set(VYX_PCH_QT_TEST ${VYX_PCH_QT} <gtest/gtest.h> <gmock/gmock.h>)

# A ccache launcher caches PCH users only from the preprocessed text with the PCH marker
# (scripts/build.sh sets the matching sloppiness).
add_library(vyx_pch_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vyx_pch_options INTERFACE -fpch-preprocess)
endif()

# What a donor of each header set links for the headers' folders and compile definitions.
set(VYX_PCH_TEST_LINKS GTest::gmock)
set(VYX_PCH_QT_LINKS Qt5::Widgets)
set(VYX_PCH_QT_TEST_LINKS Qt5::Widgets GTest::gmock)

# vyx_pch_donor(<out> <set name> <kind>): the target that compiles a header set for a kind of
# code: a stub object library (library code) or a stub program, made on first use. It carries only
# the compile definitions every user of the set has (GCC takes a PCH only where each macro defined
# at its creation is defined alike).
function(vyx_pch_donor out set kind)
  string(TOLOWER "vyx-pch-${set}-${kind}" donor)
  string(REPLACE "_" "-" donor ${donor})
  if(NOT TARGET ${donor})
    set(stub ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
    if(kind STREQUAL "program")
      file(WRITE ${stub} "int main() { return 0; }\n")
      add_executable(${donor} EXCLUDE_FROM_ALL ${stub})
    else()
      file(WRITE ${stub} "// compiles the precompiled header only\n")
      add_library(${donor} OBJECT EXCLUDE_FROM_ALL ${stub})
    endif()
    target_link_libraries(${donor} PRIVATE ${VYX_PCH_${set}_LINKS} vyx_pch_options)
    target_precompile_headers(${donor} PRIVATE ${VYX_PCH_${set}})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(vyx_precompile_headers_for target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  set(kind library)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  endif()
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(is_test ${target} VYX_TEST)
  get_target_property(is_qt_test ${target} VYX_QT_TEST)
  set(set "")
  if(is_qt_test)
    set(set QT_TEST)
  elseif("Qt5::Widgets" IN_LIST direct)
    set(set QT)
  elseif(is_test)
    set(set TEST)
  endif()
  if(set)
    vyx_pch_donor(donor ${set} ${kind})
    target_link_libraries(${target} PRIVATE vyx_pch_options)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

# vyx_precompile_headers_in(<folder>): vyx_precompile_headers_for every target of the folder and
# its subfolders.
function(vyx_precompile_headers_in directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    vyx_precompile_headers_for(${target})
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    vyx_precompile_headers_in(${subdirectory})
  endforeach()
endfunction()
