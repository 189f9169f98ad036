#ifndef VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_OPERATIONS_H
#define VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_OPERATIONS_H

#include <string>
#include <vector>

#include "vyx/icd/OperationList.h"

// The operations of a viewer's remote-control service, each in one place: X(result, name,
// (parameters), (arguments)) as vyx/icd/OperationList.h describes, in wire order (operation n
// is member n of the wire schema's call and return unions, which are named as the operation;
// its parameters are the fields 1, 2, ... of its call message).
// clang-format off
#define VYX_REMOTE_CONTROL_OPERATIONS(X)                                                        \
  X(std::string, HandleRemoteCommand,                                                           \
    (const std::string& image_widget_name, const std::string& command_name,                     \
     const std::vector<std::string>& command_arguments),                                        \
    (image_widget_name, command_name, command_arguments))
// clang-format on

#endif
