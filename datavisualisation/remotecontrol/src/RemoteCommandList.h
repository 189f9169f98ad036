#ifndef VYX_REMOTE_COMMAND_LIST_H
#define VYX_REMOTE_COMMAND_LIST_H

#include <string>

namespace vyx {

// The help text of "list_commands": the command words an image widget accepts and their
// arguments, in blank-padded columns, one line feed after each line.
std::string RemoteCommandList();

}  // namespace vyx

#endif
