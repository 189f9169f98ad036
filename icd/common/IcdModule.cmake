# Build rules shared by the two interface modules (icd/vyxdatatransfericd,
# icd/vyxremotecontrolicd). Included by each; defines everything once.
include_guard(GLOBAL)

# The member makers of the interfaces' operation lists (vyx/icd/OperationList.h, header-only).
add_library(vyx-icd-common INTERFACE)
target_include_directories(vyx-icd-common INTERFACE ${CMAKE_CURRENT_LIST_DIR}/src/include)

# Helpers of the ZeroMQ+protobuf bindings of both interfaces (vyx/icd/rux/, header-only).
add_library(vyx-icd-ruxcommon INTERFACE)
target_link_libraries(vyx-icd-ruxcommon INTERFACE vyx-icd-common quib-rux protobuf::libprotobuf)

# vyx_icd_interface_module(): the module's parts, in its folder: agnostic (the interface
# library), rux (the ZeroMQ+protobuf binding plug-in), opcua (the OPC UA binding plug-in, when
# present) and tests.
macro(vyx_icd_interface_module)
  add_subdirectory(agnostic)
  add_subdirectory(rux)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/opcua/CMakeLists.txt)
    add_subdirectory(opcua)
  endif()
  add_subdirectory(tests)
endmacro()

# vyx_icd_add_rux_binding(<target> INTERFACE <interface library> SCHEMA <proto>
#                         SOURCES <sources...>)
# The binding plug-in lib<target>.so: the wire schema (compiled here; it imports the
# framework's "rux.proto" / "quibTypes.proto") and the sources. The generated header and
# src/include are on the target's public include path.
function(vyx_icd_add_rux_binding target)
  cmake_parse_arguments(B "" "INTERFACE;SCHEMA" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${B_SOURCES})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${out})
  get_target_property(quib_proto_dir quib-rux QUIB_PROTO_DIR)
  protobuf_generate(TARGET ${target} LANGUAGE cpp APPEND_PATH PROTOS ${B_SCHEMA}
    IMPORT_DIRS ${quib_proto_dir} PROTOC_OUT_DIR ${out})
  target_include_directories(${target} PUBLIC ${out} ${CMAKE_CURRENT_SOURCE_DIR}/src/include)
  target_link_libraries(${target}
    PUBLIC ${B_INTERFACE} quib quib-common quib-rux protobuf::libprotobuf vyx-icd-ruxcommon)
endfunction()
