#ifndef VYX_REMOTE_REPLIES_H
#define VYX_REMOTE_REPLIES_H

#include <string>

namespace vyx {

// The server's reply to a command that comes while another one is in process.
extern const char* const REMOTE_REPLY_BUSY;

// Why the command of this reply was not carried out, empty when it was: the text after "ERROR: "
// of an error reply (the viewer's or the widget's refusals, a cancelled interactive command),
// the busy reply, or a note for the empty reply that completes a withdrawn command.
std::string RemoteRefusalReason(const std::string& reply);

}  // namespace vyx

#endif
