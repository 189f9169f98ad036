// Remote commands through a real server on 127.0.0.1, sent by vyxRemoteClient: routing by the
// image widget's object name, the hand-over to the GUI thread, one reply per command, and a
// command withdrawn by "stop_remote" before the GUI thread took it.
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "ViewerTestSupport.h"
#include "vyx/VyxRemoteClient.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/ViewerRemoteControl.h"
#include "vyx/VyxViewer.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx {
namespace test {
namespace {

class ViewerRemote : public ::testing::Test {
 protected:
  ViewerRemote() : uri("rux.rr://127.0.0.1:" + std::to_string(FreePort())) {
    CommandLine line({"-R", uri});
    EXPECT_TRUE(viewer.Init(line.argc(), line.argv()));
    EXPECT_TRUE(AwaitRemoteControl(viewer.remote_control()));
    image = viewer.findChild<VyxImageWidget*>("vyxImageWidget");
    recorder = image->remote_response_signal.connect([this](const std::string& reply) {
      widget_replies.push_back(reply);
      if (QThread::currentThread() != viewer.thread()) replies_off_gui_thread++;
    });
  }

  // The line vyxRemoteClient prints for what the image widget itself answers to a command, called
  // directly.
  std::string DirectReplyLine(const std::string& command, const std::vector<std::string>& arguments) {
    return PrintedReply(DirectReply(command, arguments));
  }

  // What the image widget itself answers to a command, called directly.
  std::string DirectReply(const std::string& command, const std::vector<std::string>& arguments) {
    const std::size_t before = widget_replies.size();
    image->ProcessRemoteCommand(command, arguments);
    EXPECT_EQ(widget_replies.size(), before + 1);
    const std::string reply = widget_replies.back();
    widget_replies.resize(before);
    return reply;
  }

  std::string uri;
  VyxViewer viewer;
  VyxImageWidget* image = nullptr;
  std::vector<std::string> widget_replies;
  std::atomic<int> replies_off_gui_thread{0};
  boost::signals2::scoped_connection recorder;
};

TEST_F(ViewerRemote, CommandsReachOnlyTheImageWidgetOfThatName) {
  // Commands that change nothing, so that the widget's direct reply is the expected one.
  const std::string widget_reply = DirectReplyLine("rotate", {"x"});
  const struct {
    std::string widget;
    std::string reply;
    std::size_t widget_replies;
  } cases[] = {
      {"vyxImageWidget", widget_reply, 1},
      {"vyxCutValuesWidget", "Command refused: Image Widget 'vyxCutValuesWidget' not found!", 0},
      {"VyxImageWidget", "Command refused: Image Widget 'VyxImageWidget' not found!", 0},
      {"vyxImageWidget ", "Command refused: Image Widget 'vyxImageWidget ' not found!", 0},
      {"vyxImageWidget", widget_reply, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widget);
    widget_replies.clear();
    auto client = StartRemoteClient(uri, c.widget, "rotate", {"x"});
    EXPECT_EQ(ServeRemoteClient(*client), c.reply) << client->output() << client->errors();
    EXPECT_EQ(widget_replies.size(), c.widget_replies);
    EXPECT_FALSE(viewer.remote_control()->server()->is_busy()) << "the command got its one reply";
  }
  EXPECT_EQ(replies_off_gui_thread, 0) << "the widget is called on the GUI thread only";
}

// A script tells a refused command from one carried out by the client's exit status: each reply
// that says the command was not carried out is "Command refused: <reason>" with status 4.
TEST_F(ViewerRemote, RefusedCommandsEndTheClientWithStatusRefused) {
  TempDir files("viewer-refused-commands");
  FitsImage fits;
  fits.axes = {16, 12};
  fits.values = Ramp(16 * 12);
  const std::string image_file = files.file("ramp.fits");
  WriteFitsImage(image_file, fits);
  const int refused = VyxRemoteClient::EXIT_REFUSED;
  const struct {
    const char* name;
    std::string widget;
    std::string command;
    std::vector<std::string> arguments;
    int status;
    std::string reply;  // the reply line, cut after these characters
  } cases[] = {
      {"statistics before an image", "vyxImageWidget", "statistics", {}, refused,
       "Command refused: No image loaded"},
      {"load", "vyxImageWidget", "load", {image_file}, 0, "OK"},
      {"zoom in", "vyxImageWidget", "zoom", {"i"}, 0, "OK: scale "},
      {"help text", "vyxImageWidget", "list_commands", {}, 0, "Supported commands:"},
      {"unknown command", "vyxImageWidget", "sideways", {}, refused, "Command refused: Unknown command 'sideways'"},
      {"unknown widget", "vyxNoSuchWidget", "zoom", {"i"}, refused,
       "Command refused: Image Widget 'vyxNoSuchWidget' not found!"},
      {"bad argument", "vyxImageWidget", "zoom", {"sideways"}, refused, "Command refused: zoom needs i, o or d"},
      {"missing file", "vyxImageWidget", "load", {"/nonexistent.fits"}, refused,
       "Command refused: No such file '/nonexistent.fits"},
      {"command word over 64 KiB", "vyxImageWidget", std::string(70000, 'z'), {}, refused,
       "Command refused: Command word too long (70000 bytes; at most 65536)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = StartRemoteClient(uri, c.widget, c.command, c.arguments);
    const std::string reply = ServeRemoteClient(*client);
    EXPECT_EQ(client->wait(std::chrono::seconds(10)), c.status) << client->errors().substr(0, 2000);
    EXPECT_EQ(reply.substr(0, c.reply.size()), c.reply);
    EXPECT_EQ(reply.find("ERROR"), std::string::npos) << reply;
  }

  // An interactive command that the user cancels.
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  auto interactive = StartRemoteClient(uri, "vyxImageWidget", "statistics", {}, {"-t", "120"});
  ASSERT_TRUE(ServeUntil([&] { return log.contains("Remote command 'statistics'"); })) << log.dump();
  image->CloseAllDialogs();
  EXPECT_EQ(ServeRemoteClient(*interactive), "Command refused: cancelled");
  EXPECT_EQ(interactive->wait(std::chrono::seconds(10)), refused);
}

TEST_F(ViewerRemote, WithdrawnCommandNeverReachesTheWidget) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  // The GUI thread serves no events while the first command waits for it.
  auto first = StartRemoteClient(uri, "vyxImageWidget", "rotate", {"x"});
  ASSERT_TRUE(log.waitFor("VyxViewer::ProcessRemoteCommand: Image widget: vyxImageWidget")) << log.dump();
  auto stop = StartRemoteClient(uri, "vyxImageWidget", "stop_remote");
  EXPECT_EQ(stop->wait(std::chrono::seconds(60)), 0);
  EXPECT_NE(stop->output().find("Response received: Remote command stopped."), std::string::npos) << stop->output();
  EXPECT_EQ(first->wait(std::chrono::seconds(60)), VyxRemoteClient::EXIT_REFUSED);
  EXPECT_NE(first->output().find("Response received: Command refused: withdrawn before it was answered"),
            std::string::npos)
      << first->output();
  QCoreApplication::processEvents();
  EXPECT_TRUE(widget_replies.empty()) << "the withdrawn command was answered by the server already";

  // The next command gets its own reply, not a late one of the withdrawn command.
  const std::string widget_reply = DirectReplyLine("rotate", {"x"});
  auto next = StartRemoteClient(uri, "vyxImageWidget", "rotate", {"x"});
  EXPECT_EQ(ServeRemoteClient(*next), widget_reply);
  EXPECT_EQ(widget_replies.size(), 1u);
}

// A text beyond the bound of 64 KiB is refused with the reason, whichever command it is given to;
// the viewer answers the next command.
TEST_F(ViewerRemote, OverlongArgumentsAreRefusedAndTheViewerAnswersOn) {
  const std::string huge(100 * 1024, 'a');
  const std::string refusal = " too long (102400 bytes; at most 65536)";
  const std::string widget_reply = DirectReplyLine("rotate", {"x"});
  const struct {
    std::string command;
    std::vector<std::string> arguments;
    std::string reply;
  } cases[] = {
      {"load", {huge}, "Command refused: Argument 1 of load" + refusal},
      {"attach", {"rux.rr://127.0.0.1:1", huge}, "Command refused: Argument 2 of attach" + refusal},
      {"flip", {huge}, "Command refused: Argument 1 of flip" + refusal},
      {"rotate", {huge}, "Command refused: Argument 1 of rotate" + refusal},
      {"zoom", {huge}, "Command refused: Argument 1 of zoom" + refusal},
      {"scale", {huge}, "Command refused: Argument 1 of scale" + refusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto client = StartRemoteClient(uri, "vyxImageWidget", c.command, c.arguments);
    EXPECT_EQ(ServeRemoteClient(*client), c.reply) << client->errors().substr(0, 2000);
    auto next = StartRemoteClient(uri, "vyxImageWidget", "rotate", {"x"});
    EXPECT_EQ(ServeRemoteClient(*next), widget_reply);
  }
  EXPECT_EQ(widget_replies.size(), std::size(cases)) << "only the commands within the bound reached the widget";
}

// A line feed in an argument cannot start a log line of its own.
TEST_F(ViewerRemote, ALineFeedInAnArgumentIsLoggedEscapedOnOneLine) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  const std::string argument = "/no/such.fits\nINFO - VYXStandardViewer - forged line";
  auto client = StartRemoteClient(uri, "vyxImageWidget", "load", {argument});
  EXPECT_EQ(ServeRemoteClient(*client), "Command refused: No such file '/no/such.fits");
  std::vector<std::string> command_lines;
  for (const std::string& line : log.messages()) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    if (line.find("Remote command 'load'") != std::string::npos) command_lines.push_back(line);
  }
  ASSERT_EQ(command_lines.size(), 1u) << log.dump();
  EXPECT_NE(command_lines[0].find("/no/such.fits\\nINFO - VYXStandardViewer - forged line"), std::string::npos)
      << command_lines[0];
}

// An attach to a broker that does not answer runs off the GUI thread: a timer on it fires and a
// resized window is repainted meanwhile, and the failure reply comes once it is known.
TEST_F(ViewerRemote, AttachToAnUnreachableBrokerLeavesTheWindowLive) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  PaintRecord painted(image);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  const std::string nowhere = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  auto client = StartRemoteClient(uri, "vyxImageWidget", "attach", {nowhere, "stream"}, {"-t", "120"});
  ASSERT_TRUE(ServeUntil([&] { return log.contains("Attaching to data stream"); })) << log.dump();

  const int ticks_at_start = ticks;
  const QSize image_before = image->size();
  viewer.resize(viewer.size() + QSize(40, 30));
  EXPECT_TRUE(ServeUntil([&] { return ticks >= ticks_at_start + 20; }, std::chrono::seconds(10)));
  EXPECT_TRUE(ServeUntil([&] { return painted.last_size.isValid() && painted.last_size != image_before; },
                         std::chrono::seconds(10)))
      << "the image widget is painted at its new size";
  EXPECT_TRUE(widget_replies.empty()) << "still attaching";
  EXPECT_TRUE(client->running());

  EXPECT_EQ(ServeRemoteClient(*client), "Command refused: Could not attach to data stream '" + nowhere +
                                            " stream': the broker at " + nowhere + "/broker/Broker1 cannot be reached");
  EXPECT_EQ(client->wait(std::chrono::seconds(10)), VyxRemoteClient::EXIT_REFUSED);
  EXPECT_EQ(widget_replies.size(), 1u);
}

TEST_F(ViewerRemote, CommandsAfterTheHandOverStoppedGetTheNotFoundReply) {
  viewer.remote_control()->StopHandOver();
  auto client = StartRemoteClient(uri, "vyxImageWidget", "rotate", {"x"});
  EXPECT_EQ(ServeRemoteClient(*client), "Command refused: Image Widget 'vyxImageWidget' not found!");
  EXPECT_TRUE(widget_replies.empty());
}

}  // namespace
}  // namespace test
}  // namespace vyx
