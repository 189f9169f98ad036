#ifndef QUIB_OPCUA_UTIL_REQUEST_TABLE_H
#define QUIB_OPCUA_UTIL_REQUEST_TABLE_H

#include <quib/opcua/util/OpcUaClient.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// The requests sent on a connection that wait for their responses, by request id, each with
// its deadline. Thread-safe.
class RequestTable {
 public:
  using Clock = std::chrono::steady_clock;

  struct Pending {
    OpcUaClient::Completion completion;
    std::optional<Clock::time_point> deadline;
    // At the deadline: fail the request with "BadTimeout: no response within <replyTimeMs> ms",
    // or, with a loss reason, lose the connection (keep-alive, channel renewal).
    std::int64_t replyTimeMs = 0;
    std::optional<std::string> lossReason;
    bool internal = false;      // completed on the reading thread (the client's own requests)
    std::uint32_t tokenId = 0;  // the security token it was sent with
  };

  struct Expired {
    std::vector<Pending> timedOut;          // taken out of the table
    std::optional<std::string> lostReason;  // a deadline that loses the connection passed
  };

  // Request ids from 1, 0 skipped when they wrap.
  std::uint32_t nextId();
  void add(std::uint32_t requestId, Pending pending);
  // The request's entry, taken out; none when it was never sent or given up.
  std::optional<Pending> take(std::uint32_t requestId);
  // The token the request was sent with; none when it does not wait.
  std::optional<std::uint32_t> tokenOf(std::uint32_t requestId) const;
  Expired expire(Clock::time_point now);
  Clock::time_point nextDeadline() const;  // max() when none
  std::vector<Pending> takeAll();

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Pending> pending_;
  std::uint32_t lastId_ = 0;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
