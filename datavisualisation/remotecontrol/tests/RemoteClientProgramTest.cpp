// vyxRemoteClient as a program against the test server on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "RemoteTestSupport.h"
#include "vyx/VyxRemoteClient.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string WIDGET = "vyxImageWidget";
// A result line is this prefix, the text for the command and a line break, and STOPPED follows it.
// Tests that compare the whole standard output build it from these two constants.
const std::string RESPONSE = "Response received: ";
const std::string STOPPED = "VyxRemoteClient stopped\n";

class RemoteClientProgramTest : public ::testing::Test {
 protected:
  // Puts the server and widget options first and appends the options of the test: {"-c", "zoom"}
  // becomes -s <uri> -i vyxImageWidget -c zoom.
  std::vector<std::string> commandLine(const TestServerProcess& server, const std::vector<std::string>& more) const {
    std::vector<std::string> args{"-s", server.uri(), "-i", WIDGET};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Blocks until the client has ended. Tests that must act while the client runs call runner.start
  // themselves.
  ClientRun run(const TestServerProcess& server, const std::vector<std::string>& more) const {
    auto client = runner.start(commandLine(server, more));
    return Finish(*client);
  }

  // The expected configurationLine() names a file in this runner's own directory, so it has to
  // come from the runner that started the client.
  RemoteClientRunner runner;
};

TEST_F(RemoteClientProgramTest, ListCommandsPrintsTheHelpTextExactly) {
  // In mode "never" the scripted handler answers nothing, so a reply here shows that the server
  // answers "list_commands" itself, without a hand-over.
  TestServerProcess server("never");
  const ClientRun result = run(server, {"-c", "list_commands"});
  EXPECT_EQ(0, result.status) << result.err;
  // The command list already ends with a line break, so the added one leaves an empty line before
  // the stop line.
  EXPECT_EQ(runner.configurationLine() + RESPONSE + ExpectedCommandList() + "\n" + STOPPED, result.out);
  EXPECT_THAT(result.err, HasSubstr("VyxRemoteClient: Server connection established"));
}

TEST_F(RemoteClientProgramTest, ResultLineByServerBehaviour) {
  struct Case {
    const char* mode;
    int delay_ms;
    // The command word must stay at index 1, right after "-c": the trace text and the check of
    // requests[0] read it from there.
    std::vector<std::string> args;
    std::string result;
    bool withdrawn;  // the client sent "stop_remote" after the command
    int status;
  };
  const int no_reply = VyxRemoteClient::EXIT_NO_REPLY;
  // The "delay" row needs its 300 ms to fit into "-t 20". The two "never" rows differ in the
  // time-out alone: with 1 the client gives up with a status of its own, with 0 it ends with
  // status 0. Both withdraw the command.
  const Case cases[] = {
      {"reply", 0, {"-c", "zoom", "-a", "i"}, "OK: vyxImageWidget zoom i", false, 0},
      {"delay", 300, {"-c", "flip", "-a", "h", "-t", "20"}, "OK: vyxImageWidget flip h", false, 0},
      {"never", 0, {"-c", "statistics", "-a", "x", "y", "-t", "1"}, "Configured timeout elapsed", true, no_reply},
      // Not waiting was asked for.
      {"never", 0, {"-c", "pick", "-t", "0"}, "Command sent, not waiting for server response", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.args[1]);
    // A new server for each row keeps requests and a pending command of one row out of the next.
    TestServerProcess server(c.mode, c.delay_ms);
    const ClientRun result = run(server, c.args);
    EXPECT_EQ(c.status, result.status) << result.err;
    EXPECT_EQ(runner.configurationLine() + RESPONSE + c.result + "\n" + STOPPED, result.out);

    // The server may print the requests after the client ended.
    if (c.withdrawn) {
      EXPECT_TRUE(server.waitForRequest("stop_remote"));
    }
    const auto requests = server.requests();
    // This has to be an ASSERT, because the lines below index requests[0] and, after a withdrawal,
    // requests[1].
    ASSERT_EQ(c.withdrawn ? 2u : 1u, requests.size()) << server.output();
    EXPECT_EQ(c.args[1], requests[0].command);
    if (c.withdrawn) {
      // Same widget and arguments as the command; the server is free again.
      EXPECT_EQ("stop_remote", requests[1].command);
      EXPECT_EQ(requests[0].widget, requests[1].widget);
      EXPECT_EQ(requests[0].arguments, requests[1].arguments);
      // The server prints the "stop_remote" request before it handles it and "cancelled" during
      // the handling, so seeing the request does not yet mean that the second line is there.
      EXPECT_TRUE(WaitUntil([&] { return server.cancelled(); }));
      // The time-out of 0 lets this client end without waiting for an answer that mode "never"
      // would not give.
      const ClientRun next = run(server, {"-c", "detach", "-t", "0"});
      EXPECT_THAT(next.out, Not(HasSubstr("Server is active!")));
    }
  }
}

// The viewer ends while the command waits for its reply: the program says that none came and
// ends with a status that is not 0.
TEST_F(RemoteClientProgramTest, ServerGoneBeforeItRepliedEndsWithStatusNoReply) {
  // The server process exits inside the hand-over of its first command, so the client has been
  // accepted but can get no answer.
  TestServerProcess server("die");
  const ClientRun result = run(server, {"-c", "load", "-a", "file.fits", "-t", "20"});
  EXPECT_EQ(VyxRemoteClient::EXIT_NO_REPLY, result.status) << result.err;
  // Comparing the status with the constant alone would also pass if the constant were 0.
  EXPECT_NE(0, VyxRemoteClient::EXIT_NO_REPLY);
  EXPECT_EQ(runner.configurationLine() + RESPONSE + "Configured timeout elapsed\n" + STOPPED, result.out);
}

// A server without the service answers with an error: the program says so, withdraws nothing
// and ends with the status of a refusal.
TEST_F(RemoteClientProgramTest, ServiceTheServerLacksIsReportedAsRefused) {
  TestServerProcess server("reply");
  // Built without commandLine() because the URI differs: the server is reachable, but it offers
  // its service under <uri>/viewer and not under <uri>/elsewhere/viewer.
  auto client = runner.start({"-s", server.uri() + "/elsewhere", "-i", WIDGET, "-c", "zoom", "-a", "i"});
  const ClientRun result = Finish(*client);
  EXPECT_EQ(VyxRemoteClient::EXIT_REFUSED, result.status) << result.err;
  EXPECT_EQ(runner.configurationLine() + RESPONSE +
                "Command refused: Code:3 Message:no service at /elsewhere/viewer/RemoteControl\n" + STOPPED,
            result.out);
  // Each request is printed before it is handled, so an empty list means that the command never
  // got as far as HandleRemoteCommand.
  EXPECT_TRUE(server.requests().empty()) << server.output();
}

// The second command is not carried out: the client says so and ends with the status of a refusal.
TEST_F(RemoteClientProgramTest, BusyServerRefusesASecondClient) {
  TestServerProcess server("never");
  auto first = runner.start(commandLine(server, {"-c", "select_points", "-t", "60"}));
  // Without this wait the second client could arrive first and be the one that is accepted.
  ASSERT_TRUE(server.waitForRequest("select_points"));
  const ClientRun second = run(server, {"-c", "zoom", "-a", "o"});
  EXPECT_EQ(VyxRemoteClient::EXIT_REFUSED, second.status);
  EXPECT_THAT(second.out,
              HasSubstr(RESPONSE + "Command refused: Server is active! Another remote command is in process.\n"));
  // The first client is still waiting for its reply. The signal makes it end with status 0 instead
  // of running on to its time-out.
  first->signal(SIGINT);
  EXPECT_EQ(0, first->wait());
}

// Interrupted while waiting: the command is withdrawn, the process ends with status 0 and prints
// neither a response nor the stop line.
TEST_F(RemoteClientProgramTest, InterruptWhileWaitingWithdrawsTheCommand) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TestServerProcess server("never");
    auto client = runner.start(commandLine(server, {"-c", "tabular", "-a", "3", "-f"}));
    // The signal must come after the command has arrived: before the connection it would end the
    // program by its default action, with no withdrawal.
    ASSERT_TRUE(server.waitForRequest("tabular"));
    client->signal(signal);
    const ClientRun result = Finish(*client);

    EXPECT_EQ(0, result.status) << result.err;
    // The text starts with a line break, so an empty line follows the configuration line. The
    // signal number is the part that differs between the three rounds, for example 15 for SIGTERM
    // on Linux.
    EXPECT_EQ(runner.configurationLine() + "\nInterrupt signal: " + std::to_string(signal) + "\nExit now\n",
              result.out);
    // This log text is the same for all three signals.
    EXPECT_THAT(result.err, HasSubstr("SIGINT signal received"));
    EXPECT_THAT(result.err, HasSubstr("Remote command stopped. Remote server available."));
    ASSERT_TRUE(server.waitForRequest("stop_remote"));
    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size()) << server.output();
    EXPECT_EQ("stop_remote", requests[1].command);
    EXPECT_EQ(WIDGET, requests[1].widget);
    // The withdrawal repeats the argument "3" of the command. The option "-f" is not among the
    // arguments.
    EXPECT_THAT(requests[1].arguments, ElementsAre("3"));
  }
}

TEST_F(RemoteClientProgramTest, UnreachableServer) {
  const std::string nobody = LoopbackServerUri(FreePort());
  auto client = runner.start({"-s", nobody, "-i", WIDGET, "-c", "detach"});
  const auto started = std::chrono::steady_clock::now();
  // The limit is above the 15 seconds checked below, so a run of 20 seconds would still finish and
  // be reported as too slow.
  const ClientRun result = Finish(*client, std::chrono::seconds(30));
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(1, result.status);
  EXPECT_THAT(result.err, HasSubstr("VyxRemoteClient: Server connection failed"));
  EXPECT_EQ(runner.configurationLine() + STOPPED, result.out);
  EXPECT_LT(took, std::chrono::seconds(15));
}

// ZeroMQ would take such a port modulo 65536 (or 0 as any port): the client refuses it at once.
TEST_F(RemoteClientProgramTest, PortOutside1To65535IsRefused) {
  // 0 and 65536 are the nearest values outside the range. 99999 taken modulo 65536 would be 34463,
  // a usable port that nobody asked for.
  for (const char* port : {"0", "65536", "99999"}) {
    SCOPED_TRACE(port);
    const std::string uri = std::string("rux.rr://127.0.0.1:") + port;
    // The temporary that owns the process lives until the end of this full expression, so the
    // client still exists while Finish waits for it.
    const ClientRun result = Finish(*runner.start({"-s", uri, "-i", WIDGET, "-c", "detach"}));
    EXPECT_EQ(1, result.status);
    EXPECT_THAT(result.err, HasSubstr("EXCEPTION: no port in 1..65535 in URI " + uri + "/viewer/RemoteControl"));
    // The refusal comes from checking the URI, before a connection is tried.
    EXPECT_THAT(result.err, Not(HasSubstr("Server connection failed")));
  }
}

// Before the connection the signal's default action ends the program at once.
TEST_F(RemoteClientProgramTest, InterruptBeforeTheConnectionEndsAtOnce) {
  const std::string nobody = LoopbackServerUri(FreePort());
  auto client = runner.start({"-s", nobody, "-i", WIDGET, "-c", "detach"});
  // Once this line is out, the client has read its options and has not yet connected, which is the
  // state the signal has to meet.
  ASSERT_TRUE(client->waitForOutput("VyxRemoteClient: Server URI: " + nobody));
  client->signal(SIGINT);
  const ClientRun result = Finish(*client, std::chrono::seconds(5));
  // 128 plus the signal number, 130 for SIGINT, stands for a process ended by the signal itself
  // and not by its own exit.
  EXPECT_EQ(128 + SIGINT, result.status);
  EXPECT_THAT(result.out, Not(HasSubstr("Interrupt signal")));
}

TEST_F(RemoteClientProgramTest, CommandLineErrorsAndHelp) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "-s <uri>"
    int status;
    const char* out;
    const char* err;
  };
  // Help gives status 0 even without the widget and command that are otherwise required, but it
  // does not excuse an unknown option: that row still ends with 2.
  const Case cases[] = {
      {"negative time-out",
       {"-i", "w", "-c", "zoom", "-t", "-1"},
       2,
       "For help enter -h or --help as argument.",
       "Error: timeout must not be negative"},
      {"no command", {"-i", "w"}, 2, "For help enter -h or --help as argument.", "Error: "},
      {"time-out not a number",
       {"-i", "w", "-c", "zoom", "-t", "soon"},
       2,
       "For help enter -h or --help as argument.",
       "Error: "},
      {"help", {"-h"}, 0, "Remote Client Options", ""},
      {"help and an unknown option",
       {"-i", "w", "-c", "zoom", "-h", "--no-such-option"},
       2,
       "For help enter -h or --help as argument.",
       "Error: unrecognised option '--no-such-option'"},
      {"help among the options", {"-i", "w", "-c", "zoom", "-h"}, 0, "Remote Client Options", ""},
  };
  TestServerProcess server("reply");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"-s", server.uri()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ClientRun result = Finish(*runner.start(args));
    EXPECT_EQ(c.status, result.status);
    EXPECT_THAT(result.out, HasSubstr(c.out));
    EXPECT_THAT(result.err, HasSubstr(c.err));
    EXPECT_THAT(result.out, Not(HasSubstr(RESPONSE)));
    // The stop line closes the output after a command line error and after the help text too.
    EXPECT_THAT(result.out, ::testing::EndsWith(STOPPED));
  }
  // One server serves all rows, so this single check after the loop covers each of them: no row
  // may send a request.
  EXPECT_TRUE(server.requests().empty()) << server.output();
}

}  // namespace
}  // namespace test
}  // namespace vyx
