// The standard viewer's start-up: command lines, the start-up timer, the signals it emits and their
// order, and the log lines.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <algorithm>

#include "ViewerTestSupport.h"
#include "vyx/VyxViewer.h"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// Starts viewers in this process, and the vyxViewer program as a child, and checks what their
// command lines lead to. StartupCases feeds a table test that records the signals from before Init
// until the start-up timer has run out; other tests follow a single path, such as a stream attach,
// a remote-control server or a missing bias image. Where the log is examined, its capture is
// created before the viewer, so it sees the lines of construction and Init and outlives the
// viewer. Work that follows the timer needs the event loop, hence the waits that serve events.
struct StartupCase {
  std::string name;
  std::vector<std::string> arguments;
  bool starts;
  // Tells the two refused starts apart: help gives 0 and an unknown option gives 2, though Init
  // returns false for both.
  int exit_status;
  bool timer;
  std::vector<std::string> signals_emitted;
  // Runs parallel to signals_emitted: entry i is the text carried by signal i.
  std::vector<QString> texts;
  // Each must occur somewhere in the log, in no checked order. An empty list checks nothing,
  // whereas an empty signals_emitted demands that no signal came.
  std::vector<std::string> log_lines;
};

// A file takes precedence: -F with -s yields one AttachDataFile and nothing for the stream. With
// -s alone two signals carry the same name, so texts holds images_a twice. A scale is sent ahead
// of the file it applies to.
std::vector<StartupCase> StartupCases() {
  return {
      {"no options",
       {},
       true,
       0,
       false,
       {},
       {},
       {"VYX Standard Viewer was started.", "No remote server port activated."}},
      {"file and stream",
       {"-F", "/nonexistent/a.fits", "-s", "images_a"},
       true,
       0,
       true,
       {"AttachDataFile"},
       {"/nonexistent/a.fits"},
       {}},
      {"stream alone",
       {"-s", "images_a"},
       true,
       0,
       true,
       {"SetDataStream", "AttachDataStream"},
       {"images_a", "images_a"},
       {}},
      {"scale alone", {"-i", "1/4"}, true, 0, true, {"SetImageScale"}, {"1/4"}, {}},
      {"scale and file",
       {"-i", "1/4", "-F", "/nonexistent/a.fits"},
       true,
       0,
       true,
       {"SetImageScale", "AttachDataFile"},
       {"1/4", "/nonexistent/a.fits"},
       {}},
      {"help", {"-h"}, false, 0, false, {}, {}, {}},
      {"bad option", {"--no-such-option"}, false, 2, false, {}, {}, {}},
  };
}

TEST(ViewerStartup, CommandLineTable) {
  for (const StartupCase& c : StartupCases()) {
    SCOPED_TRACE(c.name);
    LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
    SignalRecord record;
    {
      VyxViewer viewer;
      // Connected before Init, so that a signal emitted too early, inside Init, would be recorded
      // and fail the check for an empty record.
      RecordStartupSignals(&viewer, &record);
      CommandLine line(c.arguments);
      ASSERT_EQ(viewer.Init(line.argc(), line.argv()), c.starts);
      EXPECT_EQ(viewer.exit_status(), c.exit_status);
      // No events have been served since Init, so a timer that was started cannot have fired yet.
      EXPECT_EQ(viewer.startup_timer().isActive(), c.timer);
      // The interval is 500 ms in every row, including those that never start the timer.
      EXPECT_EQ(viewer.startup_timer().interval(), 500);
      EXPECT_TRUE(record.names.empty()) << "nothing before the timer";
      // Let the timer fire; the signals go out with it, and nothing queued adds any.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.startup_timer().isActive(); }, 30000));
      // Rows without a timer leave the wait above at once, so this call gives any stray queued
      // emission its chance to show up.
      QCoreApplication::processEvents();
      EXPECT_EQ(record.names, c.signals_emitted);
      EXPECT_EQ(record.texts, c.texts);
      for (const std::string& line_text : c.log_lines) EXPECT_TRUE(log.contains(line_text)) << log.dump();
      // None of the rows passes -R, so no server may exist.
      EXPECT_EQ(viewer.remote_control(), nullptr);
    }
    // The viewer is gone by now. Only a viewer whose Init succeeded is required to log its stop.
    if (c.starts) {
      EXPECT_TRUE(log.contains("VYX Standard Viewer was stopped.")) << log.dump();
    }
  }
}

// A file name of 40000 characters on the command line is a file that is not there.
TEST(ViewerStartup, AVeryLongFileNameIsAMissingFile) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  const std::string path = "/tmp/" + std::string(40000, 'f');
  CommandLine line({"-F", path + "[1]"});
  VyxViewer viewer;
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  // Init accepts the name; the error appears only while events are served. Just the start of the
  // path is matched, and the dump is cut to 2000 characters because the message may carry the
  // whole name.
  EXPECT_TRUE(ServeUntil([&] { return log.contains("ERROR: No such file '/tmp/fff"); }, std::chrono::seconds(10)))
      << log.dump().substr(0, 2000);
}

// The stream of the command line is attached off the GUI thread: the window is painted while the
// attach waits for a broker that does not answer, and its failure is shown once it is known.
TEST(ViewerStartup, StreamAtStartUpLeavesTheWindowLive) {
  const std::string nowhere = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  // The broker URI and the stream name form one argument, separated by a space.
  CommandLine line({"-s", nowhere + " stream"});
  VyxViewer viewer;
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  auto* image = viewer.findChild<VyxImageWidget*>("vyxImageWidget");
  auto* note = image->findChild<QLabel*>("streamNote");
  auto* lamp = viewer.findChild<QWidget*>("vyxDataStreamWidget")->findChild<QLabel*>("statusLamp");
  // Declared after the viewer, so its destructor removes the event filter while the image widget
  // still exists.
  PaintRecord painted(image);
  ASSERT_TRUE(ServeUntil([&] { return note->isVisible(); }, std::chrono::seconds(10)));
  // The text ends in the single ellipsis character U+2026, not in three dots.
  EXPECT_EQ(note->text(), QString::fromStdString("Attaching to " + nowhere + " stream") + QChar(0x2026));

  const QSize image_before = image->size();
  viewer.resize(viewer.size() + QSize(40, 30));
  // A default QSize is invalid, which rules out the time before the first paint. A late paint at
  // the old size does not count either, because last_size would still equal image_before.
  EXPECT_TRUE(ServeUntil([&] { return painted.last_size.isValid() && painted.last_size != image_before; },
                         std::chrono::seconds(10)))
      << "painted at its new size while the attach runs";
  // Shows that the repaint happened during the attach; without this check it could have come after
  // the failure.
  EXPECT_TRUE(note->text().startsWith("Attaching to"));

  ASSERT_TRUE(ServeUntil([&] { return note->text().startsWith("Could not attach"); }, std::chrono::seconds(90)));
  EXPECT_EQ(note->text(), QString::fromStdString("Could not attach to " + nowhere + " stream: the broker at " +
                                                 nowhere + "/broker/Broker1 cannot be reached"));
  EXPECT_EQ(lamp->property("status").toInt(), int(CONNECTION_DETACHED));
}

TEST(ViewerStartup, RemoteControlUriAloneStartsTheServerAndNoTimer) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  VyxViewer viewer;
  CommandLine line({"-R", uri});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  EXPECT_FALSE(viewer.startup_timer().isActive());
  // The object exists once Init returns, which does not yet mean that its thread is serving
  // requests.
  EXPECT_NE(viewer.remote_control(), nullptr);
  EXPECT_TRUE(log.contains("Adding remote server port on: " + uri)) << log.dump();
  EXPECT_FALSE(log.contains("No remote server port activated."));
}

// vyxViewer as a user starts it: a command line it cannot serve ends the program with its reason
// and a non-zero status, and no window stays.
TEST(ViewerProgram, BadValuesEndTheStart) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Matched as a substring, so other log lines on standard error do no harm.
    std::string error;  // on standard error
  };
  const std::string remote = "Error: Remote control server at rux.rr://127.0.0.1:";
  // 65536 and 0 lie just outside the range 1..65535. The third row shows that a file to open does
  // not rescue a bad port, and the last that an unknown option beats -h: status 2, not 0.
  const Case cases[] = {
      {{"-R", "rux.rr://127.0.0.1:99999"},
       1,
       remote + "99999 not started: no port in 1..65535 in URI rux.rr://127.0.0.1:99999/viewer"},
      {{"-R", "rux.rr://127.0.0.1:65536"},
       1,
       remote + "65536 not started: no port in 1..65535 in URI rux.rr://127.0.0.1:65536/viewer"},
      {{"-R", "rux.rr://127.0.0.1:0", "-F", "/nonexistent/a.fits"},
       1,
       remote + "0 not started: no port in 1..65535 in URI rux.rr://127.0.0.1:0/viewer"},
      {{"-h", "--no-such-option"}, 2, "Error: unrecognised option '--no-such-option'"},
  };
  // Declared outside the loop because its folder has to exist while each child reads its logging
  // configuration.
  ProgramLogConfig log_config;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    ChildProcess viewer(ChildProcess::OutputDir() + "/vyxViewer", c.arguments, log_config.Env());
    EXPECT_EQ(viewer.wait(std::chrono::seconds(30)), c.status) << viewer.errors();
    EXPECT_NE(viewer.errors().find(c.error), std::string::npos) << viewer.errors();
  }
}

// Nobody asked for the form's default bias image: its absence is one information line, while a
// bias image that a setting names keeps its errors.
TEST(ViewerStartup, AbsentDefaultBiasImageIsNoError) {
  if (QFileInfo::exists(VyxImageWidget::STANDARD_BIAS_IMAGE)) GTEST_SKIP() << "the default bias image exists here";
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  VyxViewer viewer;
  CommandLine line({});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  // Reads the log afresh at each call, so the second call returns everything at warning level or
  // above since the capture began.
  const auto complaints = [&log] {
    std::vector<std::string> found;
    for (const CapturedLine& captured : log.lines()) {
      if (captured.level >= log4cplus::WARN_LOG_LEVEL) found.push_back(captured.message);
    }
    return found;
  };
  // Being empty here means that whatever the second call finds was caused by the named image
  // below.
  EXPECT_EQ(complaints(), std::vector<std::string>{}) << log.dump();
  EXPECT_EQ(log.count("Default bias image '" + std::string(VyxImageWidget::STANDARD_BIAS_IMAGE) + "' not found"), 1)
      << log.dump();

  TempDir dir("viewer-bias");
  auto* image = viewer.findChild<VyxImageWidget*>("vyxImageWidget");
  // The file is never written, so the path in the fresh folder names nothing.
  image->set_DefautBiasImage(QString::fromStdString(dir.file("named.fits")));
  // Hands the widget its own logger again, so the log target stays the same. Both errors are
  // expected as soon as this returns, with no events served.
  image->set_logger(image->get_logger());
  const std::vector<std::string> named = complaints();
  const auto has = [&named](const std::string& text) {
    return std::any_of(named.begin(), named.end(),
                       [&text](const std::string& message) { return message.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("Error opening data file: " + dir.file("named.fits"))) << log.dump();
  EXPECT_TRUE(has("Default bias image '" + dir.file("named.fits") + "' not loaded")) << log.dump();
}

// The viewer's logging configured at information level, as a deployment would.
class ViewerLogLevel : public ::testing::Test {
 protected:
  ViewerLogLevel() {
    config.write("log4cplus_vyxviewer.properties",
                 "log4cplus.rootLogger=INFO, STDOUT\n"
                 "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender\n");
    // Set in the fixture's constructor, and thus before the test body creates a viewer. The member
    // config is already built at this point.
    setenv("VYX_LOGCONFIG_PATH", config.path().c_str(), 1);
  }
  // The destructor body runs before config is destroyed, so the variable does not outlast the
  // folder it names.
  ~ViewerLogLevel() override { unsetenv("VYX_LOGCONFIG_PATH"); }
  TempDir config{"viewer-log"};
};

TEST_F(ViewerLogLevel, DebugSwitchLogsTheWiringStepsInOrder) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  VyxViewer viewer;
  CommandLine line({"-d"});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  const std::vector<std::string> steps{
      "Debug log level enabled.",
      "Attach signals/slots of VYX Data Stream Widget.",
      "Attach signals/slots of VYX Flip Rotate Widget.",
      "Attach signals/slots of VYX Panning Widget.",
      "Attach signals/slots of VYX Magnification Widget.",
      "Attach signals/slots of VYX Cube Navigation Widget.",
      "Attach signals/slots of VYX Scale Buttons Widget.",
      "Attach signals/slots of VYX Image Scale Widget.",
      "Attach signals/slots of VYX Cursor Info Widget.",
      "Attach signals/slots of VYX Cut Values Widget.",
      "Attach signals/slots of VYX Colourmap Widget.",
      "Attach signals/slots of VYX Image Widget.",
  };
  std::vector<std::string> found;
  for (const CapturedLine& captured : log.lines()) {
    for (const std::string& step : steps) {
      // The whole message has to match, including a prefix whose capitals differ from the logger
      // name VyxStandardViewer.
      if (captured.message == "VYXStandardViewer - " + step) {
        // 10000 is log4cplus's DEBUG_LOG_LEVEL. The configured root level is INFO, so it is -d
        // that lets these lines through.
        EXPECT_EQ(captured.level, 10000) << step;
        found.push_back(step);
      }
    }
  }
  // Unrelated lines between the steps were skipped, but a missing, repeated or misplaced step
  // makes the lists differ.
  EXPECT_EQ(found, steps) << log.dump();
}

TEST_F(ViewerLogLevel, WithoutDebugTheStepsStayHidden) {
  LogCapture log(ViewerLog4cplus("VyxStandardViewer"));
  VyxViewer viewer;
  CommandLine line({});
  ASSERT_TRUE(viewer.Init(line.argc(), line.argv()));
  // Proves that the capture receives information lines, without which the two absences below would
  // mean nothing.
  EXPECT_TRUE(log.contains("VYX Standard Viewer was started.")) << log.dump();
  EXPECT_FALSE(log.contains("Debug log level enabled.")) << log.dump();
  // The shared beginning covers all eleven wiring steps at once.
  EXPECT_FALSE(log.contains("Attach signals/slots of"));
}

}  // namespace
}  // namespace test
}  // namespace vyx
