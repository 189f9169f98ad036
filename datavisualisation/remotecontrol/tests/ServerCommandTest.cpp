// The server's command handling in-process: busy rule, hand-over, replies, races.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/thread/barrier.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RemoteTestSupport.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/testsupport/TestLogger.h"

namespace vyx {
namespace test {
namespace {

using Arguments = std::vector<std::string>;
using Reply = tavo::quib::future<std::string>;

const std::string STOPPED = "Remote command stopped. Remote server available.";
const std::string BUSY = "Server is active! Another remote command is in process.";
// A marker of the tests themselves, returned by Text() for a future without a value. It is not a
// text the server sends.
const std::string STILL_PENDING = "<pending>";

// What the owner's handler does with a handed-over command.
enum class Handler { Record, ReplyInside, Throw };

struct HandedOver {
  std::string widget;
  std::string command;
  Arguments arguments;
};

// A server that is never started: HandleRemoteCommand is called as the middleware would.
class ServerCommandTest : public ::testing::Test {
 protected:
  // The port is never opened, because no test here starts the server.
  ServerCommandTest() : server("rux.rr://127.0.0.1:1", &log.logger) {
    server.remote_command_signal.connect(
        [this](const std::string& widget, const std::string& command, const Arguments& arguments) {
          // Recorded before the handler replies or throws, so those commands count as handed over
          // too.
          handed_over.push_back({widget, command, arguments});
          if (handler == Handler::ReplyInside) server.ProcessResponse("OK: " + command);
          if (handler == Handler::Throw) throw std::runtime_error("widget gone");
        });
    server.remote_cancel_signal.connect([this] { ++cancels; });
  }

  // Asks is_ready() first, because get() on a pending reply would block the test: in this single
  // thread nobody else would complete it.
  static std::string Text(Reply& reply) { return reply.is_ready() ? reply.get() : STILL_PENDING; }

  // Must stay declared before the server, which holds a pointer to its logger: members are built
  // in this order and destroyed in reverse.
  TestLogger log;
  VyxRemoteControl server;
  Handler handler = Handler::Record;
  std::vector<HandedOver> handed_over;
  int cancels = 0;
};

TEST_F(ServerCommandTest, CommandTable) {
  struct Case {
    const char* name;
    bool pending_before;  // "detach" is in process when the command comes
    const char* word;
    Handler handler;
    std::string reply;  // STILL_PENDING: the future is not ready on return
    bool handed_over;
    bool busy_after;
    // Checked only in rows with pending_before set.
    std::string pending_reply;  // what the earlier command got (STILL_PENDING: nothing yet)
    int cancels;
  };
  // The rows with capitals and with a leading blank show that the server's own words are matched
  // exactly: " list_commands" goes to the viewer like an ordinary command. The "pending" rows show
  // that "list_commands" is answered while another command is in process, whereas "zoom" is
  // refused and the earlier command stays pending.
  const Case cases[] = {
      {"list_commands idle", false, "list_commands", Handler::Record, ExpectedCommandList(), false, false, "", 0},
      {"list_commands pending", true, "list_commands", Handler::Record, ExpectedCommandList(), false, true,
       STILL_PENDING, 0},
      {"stop_remote idle", false, "stop_remote", Handler::Record, STOPPED, false, false, "", 0},
      {"stop_remote pending", true, "stop_remote", Handler::Record, STOPPED, false, false, "", 1},
      {"second command refused", true, "zoom", Handler::Record, BUSY, false, true, STILL_PENDING, 0},
      {"reply inside the hand-over", false, "flip", Handler::ReplyInside, "OK: flip", true, false, "", 0},
      {"capitals handed over", false, "LIST_COMMANDS", Handler::Record, STILL_PENDING, true, true, "", 0},
      {"leading blank handed over", false, " list_commands", Handler::Record, STILL_PENDING, true, true, "", 0},
      {"throwing handler", false, "rotate", Handler::Throw, "ERROR: widget gone", true, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh state: nothing pending, nothing recorded.
    server.HandleRemoteCommand("w", "stop_remote", {});
    handed_over.clear();
    // Reset after the "stop_remote" above, since that call raises the cancel signal itself when
    // the previous row left a command pending, as "second command refused" does.
    cancels = 0;
    // The "detach" below must stay pending, which it would not with the replying or throwing
    // handler of an earlier row.
    handler = Handler::Record;
    Reply earlier;
    if (c.pending_before) {
      earlier = server.HandleRemoteCommand("vyxImageWidget", "detach", {});
      // Drops the record of "detach", so that the count below is about the tested word alone.
      handed_over.clear();
    }
    handler = c.handler;

    // The blank inside "b c" shows that an argument is passed on whole and not split.
    Reply reply = server.HandleRemoteCommand("vyxImageWidget", c.word, {"a", "b c"});

    EXPECT_EQ(c.reply, Text(reply));
    ASSERT_EQ(c.handed_over ? 1u : 0u, handed_over.size());
    if (c.handed_over) {
      EXPECT_EQ("vyxImageWidget", handed_over[0].widget);
      EXPECT_EQ(c.word, handed_over[0].command);
      EXPECT_EQ((Arguments{"a", "b c"}), handed_over[0].arguments);
    }
    EXPECT_EQ(c.busy_after, server.is_busy());
    if (c.pending_before) {
      EXPECT_EQ(c.pending_reply, Text(earlier));
    }
    EXPECT_EQ(c.cancels, cancels);
  }
}

// Texts beyond the bound are refused by the server itself: nothing reaches the viewer, and the
// command in process stays in process.
TEST_F(ServerCommandTest, OverlongCommandsAreRefusedBeforeTheHandOver) {
  // 100 * 1024 = 102400 bytes, above the bound of 65536 that the expected messages name.
  const std::string huge(100 * 1024, 'x');
  // With a command in process an ordinary second one would get BUSY. The rows below get their own
  // error texts instead, so the bounds are checked ahead of the busy rule.
  Reply pending = server.HandleRemoteCommand("vyxImageWidget", "statistics", {});
  handed_over.clear();
  const struct {
    std::string widget;
    std::string command;
    Arguments arguments;
    std::string reply;
  } cases[] = {
      {huge, "load", {"a.fits"}, "ERROR: Image widget name too long (102400 bytes; at most 65536)"},
      {"vyxImageWidget", huge, {}, "ERROR: Command word too long (102400 bytes; at most 65536)"},
      {"vyxImageWidget", "load", {huge}, "ERROR: Argument 1 of load too long (102400 bytes; at most 65536)"},
      {"vyxImageWidget",
       "attach",
       {"rux.rr://127.0.0.1:1", huge},
       "ERROR: Argument 2 of attach too long (102400 bytes; at most 65536)"},
      {"vyxImageWidget", "zoom", Arguments(17, "i"), "ERROR: Too many arguments (17; at most 16)"},
  };
  // The numbers in the messages count from 1: the overlong second argument of "attach" is
  // "Argument 2". In the last row each argument is short and only their number, 17 against 16, is
  // refused.
  for (const auto& c : cases) {
    Reply reply = server.HandleRemoteCommand(c.widget, c.command, c.arguments);
    EXPECT_EQ(c.reply, Text(reply));
  }
  EXPECT_TRUE(handed_over.empty());
  // Still busy with "statistics", which none of the refusals may have completed.
  EXPECT_TRUE(server.is_busy());
  EXPECT_EQ(STILL_PENDING, Text(pending));
}

TEST_F(ServerCommandTest, HelpTextIsSixteenLinesInColumns) {
  Reply reply = server.HandleRemoteCommand("", "list_commands", {});
  // Calls get() without a check, as the server answers this command before it returns. The widget
  // name may be empty here.
  const std::string text = reply.get();
  EXPECT_EQ(ExpectedCommandList(), text);
  EXPECT_EQ(612u, text.size());
  EXPECT_EQ(16, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(ServerCommandTest, ThrowingHandlerFreesTheServerForTheNextCommand) {
  handler = Handler::Throw;
  Reply failed = server.HandleRemoteCommand("w", "pick", {});
  // The text of the exception becomes the reply, and the same text has to be in the log.
  EXPECT_EQ("ERROR: widget gone", Text(failed));
  EXPECT_TRUE(log.capture.contains("widget gone"));
  handler = Handler::Record;
  Reply next = server.HandleRemoteCommand("w", "slit", {});
  EXPECT_EQ(STILL_PENDING, Text(next));
  // Completes the command from outside the handler, the usual way of a viewer that answers later.
  server.ProcessResponse("OK: slit");
  EXPECT_EQ("OK: slit", Text(next));
  EXPECT_FALSE(server.is_busy());
}

// A handler that answered inside the hand-over and throws afterwards must not answer a command
// accepted in the meantime (here: accepted on this very thread, in between).
TEST_F(ServerCommandTest, FailureAfterAnAnswerLeavesTheNextCommandAlone) {
  Reply next;
  // The fixture's own slot would record these commands as well; only the slot below is to run.
  server.remote_command_signal.disconnect_all_slots();
  server.remote_command_signal.connect([&](const std::string&, const std::string& command, const Arguments&) {
    // The nested "tabular" comes back into this same slot. Without the return it would answer and
    // send "tabular" again without end.
    if (command != "statistics") return;
    // This answer frees the server, which is why the next line gets "tabular" accepted and not
    // refused as busy.
    server.ProcessResponse("OK: statistics");
    next = server.HandleRemoteCommand("w", "tabular", {});
    // Thrown while "tabular" is the pending command, though the failure belongs to "statistics".
    // If the server answered whatever is pending, "tabular" would get the error text.
    throw std::runtime_error("late failure");
  });
  Reply first = server.HandleRemoteCommand("w", "statistics", {});
  EXPECT_EQ("OK: statistics", Text(first));
  EXPECT_EQ(STILL_PENDING, Text(next));
  EXPECT_TRUE(server.is_busy());
}

// The owner hears of the withdrawal while the command is still pending, so that it can drop
// the command before a later one is accepted.
TEST_F(ServerCommandTest, WithdrawalIsAnnouncedBeforeTheReplyCompletes) {
  Reply pending = server.HandleRemoteCommand("w", "select_points", {});
  // Both flags start with the opposite of the expected value, so the test also fails if the slot
  // never runs.
  bool ready_at_cancel = true;
  bool busy_at_cancel = false;
  server.remote_cancel_signal.connect([&] {
    ready_at_cancel = pending.is_ready();
    busy_at_cancel = server.is_busy();
  });
  Reply stop = server.HandleRemoteCommand("w", "stop_remote", {});
  EXPECT_FALSE(ready_at_cancel);
  EXPECT_TRUE(busy_at_cancel);
  // A withdrawn command is completed with an empty text, so whoever waits for it does not wait on.
  EXPECT_EQ("", Text(pending));
  EXPECT_EQ(STOPPED, Text(stop));
  // A late answer of the withdrawn command finds nothing pending and is dropped.
  server.ProcessResponse("OK: 1 2;3 4");
  // Accepted and still without a reply: the late answer was not kept for the next command.
  Reply next = server.HandleRemoteCommand("w", "distance", {});
  EXPECT_EQ(STILL_PENDING, Text(next));
}

TEST_F(ServerCommandTest, ThrowingCancelHandlerStillFreesTheServer) {
  // Joins the fixture's counting slot. The exception must not keep "stop_remote" from completing
  // both replies.
  server.remote_cancel_signal.connect([] { throw std::logic_error("viewer gone"); });
  Reply pending = server.HandleRemoteCommand("w", "slit", {});
  Reply stop = server.HandleRemoteCommand("w", "stop_remote", {});
  EXPECT_EQ(STOPPED, Text(stop));
  EXPECT_EQ("", Text(pending));
  EXPECT_FALSE(server.is_busy());
}

TEST_F(ServerCommandTest, ServiceUriIsTheGivenUriAndViewer) {
  EXPECT_EQ("rux.rr://127.0.0.1:1/viewer", server.get_uri_string());
  // "/viewer" is appended as it is, so a slash at the end of the given URI results in two. This
  // server also shows that the logger may be null.
  VyxRemoteControl slash("rux.rr://127.0.0.1:1/", nullptr);
  EXPECT_EQ("rux.rr://127.0.0.1:1//viewer", slash.get_uri_string());
}

// Runs `body(thread index)` on `count` threads released together.
void OnThreads(int count, const std::function<void(int)>& body) {
  // Holds each thread until all of them have arrived, so that the bodies overlap instead of
  // running one after the other.
  boost::barrier start(static_cast<unsigned>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // The index is copied because the loop goes on changing it. The rest is captured by reference,
    // which holds because all threads are joined before this function returns.
    threads.emplace_back([&, i] {
      start.wait();
      body(i);
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST(ServerRaceTest, ConcurrentCommandsAcceptExactlyOne) {
  VyxRemoteControl server("rux.rr://127.0.0.1:1", nullptr);
  // The slot may run on any of the threads, so the counter is atomic. The fixture's plain vector
  // would not do here.
  std::atomic<int> handed_over{0};
  server.remote_command_signal.connect(
      [&](const std::string&, const std::string&, const Arguments&) { ++handed_over; });
  for (int round = 0; round < 20; ++round) {
    handed_over = 0;
    std::vector<Reply> replies(8);
    // Each thread writes its own element, so the vector needs no lock.
    OnThreads(8, [&](int i) { replies[i] = server.HandleRemoteCommand("w", "zoom", {"i"}); });
    int refused = 0;
    for (auto& reply : replies) {
      // The accepted command has no reply yet; testing is_ready() first keeps get() from blocking
      // on it.
      if (reply.is_ready() && reply.get() == BUSY) ++refused;
    }
    EXPECT_EQ(1, handed_over.load());
    // Of the 8 commands one is handed over and the other 7 are refused.
    EXPECT_EQ(7, refused);
    EXPECT_TRUE(server.is_busy());
    // Withdraws the accepted command so that the next round starts with a free server.
    server.HandleRemoteCommand("w", "stop_remote", {});
  }
}

TEST(ServerRaceTest, AnswerAndWithdrawalFulfilOnce) {
  VyxRemoteControl server("rux.rr://127.0.0.1:1", nullptr);
  for (int round = 0; round < 100; ++round) {
    Reply pending = server.HandleRemoteCommand("w", "pick", {});
    Reply stop;
    // Both orders are valid. If the answer comes first, the command gets "OK: pick" and the
    // withdrawal finds nothing pending; if the withdrawal comes first, the command gets the empty
    // text and the answer is dropped.
    OnThreads(2, [&](int i) {
      if (i == 0) {
        server.ProcessResponse("OK: pick");
      } else {
        stop = server.HandleRemoteCommand("w", "stop_remote", {});
      }
    });
    // An ASSERT, because get() would block on a command that neither side completed.
    ASSERT_TRUE(pending.is_ready());
    const std::string answer = pending.get();
    EXPECT_TRUE(answer == "OK: pick" || answer.empty()) << answer;
    // "stop_remote" gives the same reply whether or not it found a command to withdraw.
    EXPECT_EQ(STOPPED, stop.get());
    EXPECT_FALSE(server.is_busy());
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
