/*
 * Tells refusals from results by the wording of the reply alone, so the texts tested here must
 * stay equal to those the server sends.
 */
#include "RemoteReplies.h"

namespace vyx {

const char* const REMOTE_REPLY_BUSY = "Server is active! Another remote command is in process.";

namespace {
const std::string ERROR_MARK = "ERROR: ";
}  // namespace

std::string RemoteRefusalReason(const std::string& reply) {
  // A reply shorter than the mark just compares unequal.
  if (reply.compare(0, ERROR_MARK.size(), ERROR_MARK) == 0) return reply.substr(ERROR_MARK.size());
  if (reply == REMOTE_REPLY_BUSY) return reply;
  if (reply.empty()) return "withdrawn before it was answered (\"stop_remote\", or the viewer ended)";
  return std::string();
}

}  // namespace vyx
