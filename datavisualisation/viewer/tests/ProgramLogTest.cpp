// The programs' log lines reach the file their output goes to as they are written, and a program
// that a signal ends loses none of them: each program runs with its output in files, the test
// waits for a line that it writes once it serves, sends the signal and reads every line it
// expects. The viewers end in order (the window, the server, the image library, the logger).
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/TestBroker.h"

namespace vyx {
namespace test {
namespace {

struct LogCase {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> env;
  std::string ready;  // written once the program serves
  int signal_number;
  int status;
  std::vector<std::string> lines;  // on standard output, in this order
  std::vector<std::string> errors;  // on standard error
};

// Lines of a viewer that ends in order on a signal, with its remote-control server.
std::vector<std::string> ViewerLines(const std::string& title) {
  return {title + " was started.", "Remote Control Server ready", title + " was stopped.",
          "VyxRemoteControl: Remote Control Server stopped"};
}
std::vector<std::string> InterruptLines(int signal_number) {
  return {"Interrupt signal: " + std::to_string(signal_number), "Exit now"};
}

TEST(ProgramLog, LinesReachTheFileAsWrittenAndASignalLosesNone) {
  // A deployment's properties: a console appender that says nothing about flushing.
  TempDir properties("program-log");
  for (const char* program : {"vyxviewer", "vyxtestviewer"}) {
    properties.write(std::string("log4cplus_") + program + ".properties",
                     "log4cplus.rootLogger=INFO, STDOUT\nlog4cplus.appender.STDOUT=log4cplus::ConsoleAppender\n");
  }
  const std::vector<std::string> basic{"VYX_LOGCONFIG_PATH", "QT_QPA_PLATFORM=offscreen"};
  const std::vector<std::string> configured{"VYX_LOGCONFIG_PATH=" + properties.path(), "QT_QPA_PLATFORM=offscreen"};
  const auto remote = [] { return std::vector<std::string>{"-R", "rux.rr://127.0.0.1:" + std::to_string(FreePort())}; };

  TempDir broker_config("program-log-broker");
  const int broker_port = FreePortRange(TestBroker::PORTS);
  TestBrokerSettings broker_settings;
  broker_settings.min_port = broker_port + 1;
  broker_settings.max_port = broker_port + TestBroker::PORTS - 1;
  broker_config.write("databroker.ini", DataBrokerIniText(broker_settings));

  const std::vector<LogCase> cases = {
      {"test viewer, SIGTERM", "vyxTestViewer", remote(), basic, "Remote Control Server ready", SIGTERM, 0,
       ViewerLines("VYX Test Viewer"), InterruptLines(SIGTERM)},
      {"test viewer, SIGINT", "vyxTestViewer", remote(), configured, "Remote Control Server ready", SIGINT, 0,
       ViewerLines("VYX Test Viewer"), InterruptLines(SIGINT)},
      {"test viewer, SIGHUP", "vyxTestViewer", remote(), basic, "Remote Control Server ready", SIGHUP, 0,
       ViewerLines("VYX Test Viewer"), InterruptLines(SIGHUP)},
      // Nobody answers the box: it closes by itself.
      {"viewer, SIGTERM", "vyxViewer", remote(), configured, "Remote Control Server ready", SIGTERM, 0,
       ViewerLines("VYX Standard Viewer"), InterruptLines(SIGTERM)},
      {"viewer, SIGHUP", "vyxViewer", remote(), basic, "Remote Control Server ready", SIGHUP, 0,
       ViewerLines("VYX Standard Viewer"), InterruptLines(SIGHUP)},
      {"broker, SIGTERM",
       "vyxBroker",
       {"-U", "rux.rr://127.0.0.1:" + std::to_string(broker_port)},
       {"VYX_LOGCONFIG_PATH", "VYX_TRANSFERCONFIG_PATH=" + broker_config.path()},
       "Server ready",
       SIGTERM,
       0,
       {"Starting VyxBroker...", "Server ready", "Interrupt signal: 15", "VyxConnectionManager: HeartbeatThread stopped",
        "Exit now"},
       {}},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess child(ChildProcess::OutputDir() + "/" + c.program, c.arguments, c.env);
    ASSERT_TRUE(child.waitForOutput(c.ready, std::chrono::seconds(60)))
        << "standard output:\n" << child.output() << "\nstandard error:\n" << child.errors();
    child.signal(c.signal_number);
    EXPECT_EQ(child.wait(std::chrono::seconds(60)), c.status) << child.errors();
    const std::string output = child.output();
    std::string::size_type at = 0;
    for (const std::string& line : c.lines) {
      const auto found = output.find(line, at);
      EXPECT_NE(found, std::string::npos) << "\"" << line << "\" after the earlier lines, in:\n" << output;
      if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& line : c.errors) EXPECT_NE(child.errors().find(line), std::string::npos) << child.errors();
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
