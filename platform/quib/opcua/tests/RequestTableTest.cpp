// The connection's bookkeeping as units: the table of requests sent (deadlines, late answers,
// the tokens they were sent with), the queue of requests not yet sent, and who hears of the
// session.
#include "util/ConnectionListeners.h"
#include "util/RequestTable.h"
#include "util/SubmitQueue.h"

#include <quib/QuibException.h>

#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>

namespace tavo {
namespace quib {
namespace util {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The loss reason decides what a passed deadline means: without one only this request times out,
// with one the whole connection counts as lost. A request without a deadline stays until it is
// taken.
RequestTable::Pending pending(std::optional<Clock::time_point> deadline, std::optional<std::string> lossReason = {},
                              std::uint32_t tokenId = 1) {
  RequestTable::Pending p;
  p.deadline = deadline;
  p.lossReason = std::move(lossReason);
  p.tokenId = tokenId;
  return p;
}

TEST(OpcUaRequestTable, DeadlinesFailRequestsOrLoseTheConnection) {
  RequestTable table;
  const auto t0 = Clock::now();
  const std::uint32_t a = table.nextId(), b = table.nextId(), c = table.nextId(), d = table.nextId();
  table.add(a, pending(t0 + 100ms));
  table.add(b, pending(t0 + 300ms, std::string("no answer to the keep-alive")));
  table.add(c, pending(std::nullopt, {}, 7));
  table.add(d, pending(t0 + 200ms));
  // The earliest deadline counts, not the one added first.
  EXPECT_EQ(table.nextDeadline(), t0 + 100ms);

  // At 250 ms the deadlines of a (100) and d (200) have passed, that of b (300) has not. Expired
  // requests leave the table at once, as the lookups below show.
  RequestTable::Expired expired = table.expire(t0 + 250ms);
  EXPECT_EQ(expired.timedOut.size(), 2u);  // a and d
  EXPECT_FALSE(expired.lostReason);
  EXPECT_FALSE(table.take(a));  // a late answer finds nothing
  EXPECT_FALSE(table.tokenOf(d));

  // A deadline counts as passed at its exact time. Request b is reported by its loss reason, not
  // among the timed out ones, and stays in the table for takeAll.
  expired = table.expire(t0 + 300ms);
  EXPECT_TRUE(expired.timedOut.empty());
  EXPECT_EQ(expired.lostReason, std::string("no answer to the keep-alive"));
  EXPECT_EQ(table.tokenOf(c), 7u);
  EXPECT_TRUE(table.take(c));
  EXPECT_EQ(table.takeAll().size(), 1u);  // b, failed with the others when the connection goes
  // With no deadline left the result is the latest possible time, not an empty value.
  EXPECT_EQ(table.nextDeadline(), Clock::time_point::max());
}

TEST(OpcUaSubmitQueue, RequestsLeaveInOrderOrAtTheirSubmitDeadline) {
  SubmitQueue queue;
  const auto t0 = Clock::now();
  for (std::uint32_t type : {1u, 2u, 3u}) {
    SubmitQueue::Request r;
    r.typeId = type;
    // The request in the middle is due first, so expiry has to take it out from between the others
    // and keep their order.
    r.submitDeadline = t0 + std::chrono::milliseconds(type == 2 ? 100 : 500);
    queue.push(std::move(r));
  }
  EXPECT_EQ(queue.nextDeadline(), t0 + 100ms);
  const auto expired = queue.expire(t0 + 100ms);
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(expired[0].typeId, 2u);
  EXPECT_EQ(queue.pop().typeId, 1u);
  EXPECT_EQ(queue.pop().typeId, 3u);
  EXPECT_TRUE(queue.empty());
}

TEST(OpcUaConnectionListeners, HearOfTheSessionFromTheirRegistrationOn) {
  auto listeners = std::make_shared<ConnectionListeners>();
  // Asked for before there is a session, so the future is still open when activated is called.
  auto waiting = listeners->whenActive();
  listeners->activated();
  EXPECT_EQ(waiting.wait_for(boost::chrono::seconds(5)), boost::future_status::ready);

  std::mutex mutex;
  std::vector<bool> heard;
  // The list is locked and awaited, so the test holds whichever thread calls the listener.
  auto registration = listeners->add([&](bool up) {
    std::lock_guard<std::mutex> lock(mutex);
    heard.push_back(up);
  });
  listeners->lost();
  listeners->activated();
  // Both calls must have come in before the listener is unregistered, or the second might be
  // missing from the list.
  ASSERT_TRUE(vyx::test::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return heard.size() == 2;
  }));
  registration.unregister();
  listeners->lost();
  // After a loss whenActive waits for the next session. Closing ends that wait with an exception,
  // and a future asked for after the close fails in the same way.
  auto unanswered = listeners->whenActive();
  listeners->closed();
  EXPECT_THROW(unanswered.get(), QuibException);
  EXPECT_THROW(listeners->whenActive().get(), QuibException);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));  // not the activation before, nor the loss after
}

}  // namespace
}  // namespace util
}  // namespace quib
}  // namespace tavo
