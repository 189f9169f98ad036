# Python extension modules: shiboken2 bindings on PySide2, and pybind11 modules, all for Debian's
# /usr/bin/python3 (another python3 earlier on PATH cannot import Debian's PySide2).
# Included by each folder that builds a Python module: the package variables are folder-scoped.

if(NOT Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
# The legacy finders that Shiboken2 runs (and pybind11 then follows) read PYTHON_EXECUTABLE.
set(PYTHON_EXECUTABLE ${Python3_EXECUTABLE} CACHE FILEPATH "Python interpreter of the Python modules")

# Shiboken2 and PySide2 first: pybind11 takes the Python they chose.
find_package(Shiboken2 5.15 QUIET)
vyx_require(Shiboken2_FOUND "Shiboken2 (generator and library)" "shiboken2 libshiboken2-dev")
find_package(PySide2 5.15 QUIET)
vyx_require(PySide2_FOUND "PySide2" "libpyside2-dev python3-pyside2.qtcore python3-pyside2.qtgui python3-pyside2.qtwidgets")
find_package(pybind11 CONFIG QUIET)
vyx_require(pybind11_FOUND "pybind11" "pybind11-dev python3-dev")
find_path(VYX_CLANG_BUILTIN_STDDEF stddef.h PATHS /usr/lib/llvm-14/lib/clang/14.0.6/include NO_DEFAULT_PATH)
vyx_require(VYX_CLANG_BUILTIN_STDDEF "the compiler built-in headers of the shiboken2 header parser"
  libclang-common-14-dev)

# PYSIDE_QML_SUPPORT would pull the QtQml headers into pyside.h.
set_property(TARGET PySide2::pyside2 PROPERTY INTERFACE_COMPILE_DEFINITIONS "")

# PySide2's generated headers are included by their bare names.
get_target_property(VYX_PYSIDE_INCLUDE_DIR PySide2::pyside2 INTERFACE_INCLUDE_DIRECTORIES)
set(VYX_PYSIDE_INCLUDE_DIRS ${VYX_PYSIDE_INCLUDE_DIR} ${VYX_PYSIDE_INCLUDE_DIR}/QtCore ${VYX_PYSIDE_INCLUDE_DIR}/QtGui
                            ${VYX_PYSIDE_INCLUDE_DIR}/QtWidgets)

# Compile batches of a generated module: enough to keep two cores busy, few enough to parse the
# shared headers rarely.
set(VYX_SHIBOKEN_BATCHES 4)

set(VYX_PYTHON_MODULE_SUFFIX "${SHIBOKEN_PYTHON_EXTENSION_SUFFIX}.so")

# vyx_python_module_target(<target> <module name>): names and places an extension module's file
# (<module name>.cpython-311-x86_64-linux-gnu.so in the output folder, no "lib" prefix).
function(vyx_python_module_target target module)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${module} SUFFIX ${VYX_PYTHON_MODULE_SUFFIX})
endfunction()

# vyx_shiboken_module(<target> MODULE <name> TYPESYSTEM <xml> HEADER <global header>
#                     WRAPPERS <generated unit names...> [HEADER_TARGETS <targets...>]
#                     [TYPESYSTEM_PATHS <folders...>] [INCLUDE_DIRS <folders...>] [DEPENDS <files...>]
#                     [SOURCES <hand-written sources...>] [LIBS <targets...>])
# Generates the module's wrappers with shiboken2 and builds them as one extension module.
# WRAPPERS lists every class unit the generator writes (without "_wrapper.cpp"); the parser sees
# the include folders of HEADER_TARGETS and INCLUDE_DIRS. The module links LIBS only: PySide2's
# headers open the protected members of the Qt classes they include, so no precompiled Qt header
# may come before them (a target that links Qt5::Widgets directly would get one).
function(vyx_shiboken_module target)
  cmake_parse_arguments(M "" "MODULE;TYPESYSTEM;HEADER"
                        "WRAPPERS;HEADER_TARGETS;TYPESYSTEM_PATHS;INCLUDE_DIRS;DEPENDS;SOURCES;LIBS" ${ARGN})
  string(TOLOWER ${M_MODULE} module_lower)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(generated ${out}/${M_MODULE}/${module_lower}_module_wrapper.cpp)
  foreach(unit IN LISTS M_WRAPPERS)
    list(APPEND generated ${out}/${M_MODULE}/${unit}_wrapper.cpp)
  endforeach()

  set(include_paths ${M_INCLUDE_DIRS})
  foreach(header_target IN LISTS M_HEADER_TARGETS)
    list(APPEND include_paths "$<TARGET_PROPERTY:${header_target},INTERFACE_INCLUDE_DIRECTORIES>")
  endforeach()
  set(typesystem_paths ${PYSIDE_TYPESYSTEMS} ${M_TYPESYSTEM_PATHS})
  string(REPLACE ";" ":" typesystem_paths "${typesystem_paths}")

  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${out}/${M_MODULE}
    COMMAND Shiboken2::shiboken2 --silent --generator-set=shiboken --enable-parent-ctor-heuristic
            --enable-pyside-extensions --enable-return-value-heuristic --use-isnull-as-nb_nonzero
            --avoid-protected-hack --language-level=c++17 "--include-paths=$<JOIN:${include_paths},:>"
            --typesystem-paths=${typesystem_paths} --output-directory=${out} ${M_HEADER} ${M_TYPESYSTEM}
    DEPENDS ${M_HEADER} ${M_TYPESYSTEM} ${M_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Generating the Python module ${M_MODULE} with shiboken2"
    VERBATIM)

  # The generated units repeat the same large PySide and Qt headers: they are compiled in a few
  # batches, without the project's warnings; the generated files themselves only drive generation.
  # Batches cut the module's compile time to about a third (one unit per class parses the headers
  # once per class).
  list(LENGTH generated unit_count)
  math(EXPR batch_size "(${unit_count} + ${VYX_SHIBOKEN_BATCHES} - 1) / ${VYX_SHIBOKEN_BATCHES}")
  set(batches "")
  set(batch_text "")
  set(index 0)
  foreach(unit IN LISTS generated)
    # Each unit defines its own static typeNameOf template.
    string(APPEND batch_text "#define typeNameOf typeNameOf_${index}\n#include \"${unit}\"\n#undef typeNameOf\n")
    math(EXPR index "${index} + 1")
    math(EXPR position "${index} % ${batch_size}")
    if(position EQUAL 0 OR index EQUAL unit_count)
      list(LENGTH batches batch_number)
      set(batch ${out}/${M_MODULE}_batch_${batch_number}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${batch_text}")
      list(APPEND batches ${batch})
      set(batch_text "")
    endif()
  endforeach()
  set_source_files_properties(${generated} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -w OBJECT_DEPENDS "${generated}")

  add_library(${target} MODULE ${generated} ${batches} ${M_SOURCES})
  vyx_python_module_target(${target} ${M_MODULE})
  target_include_directories(${target} PRIVATE ${out}/${M_MODULE} ${CMAKE_CURRENT_SOURCE_DIR} ${M_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE Shiboken2::libshiboken ${M_LIBS})
  # The generated wrappers reach protected members by downcasting objects that Qt or the factory
  # made to their wrapper classes; UBSan's vptr check would stop every such call.
  if(VYX_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
