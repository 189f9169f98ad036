/*
 * Starts the test server and the client as child processes and turns their output into values that
 * tests can compare. A TestServerProcess picks a port, waits until the server is ready, and from
 * then on learns what happened by parsing the server's printed lines anew at each question. A
 * RemoteClientRunner starts clients with a log configuration of its own, and Finish collects the
 * status and both output streams once a client has ended.
 */
#include "RemoteTestSupport.h"

#include <sstream>

#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

namespace {
const char* const LOG_CONFIG_FILE = "log4cplus_vyxremoteclient.properties";
// Sends log messages of all levels to standard error as level and text, so that tests can compare
// standard output exactly.
const char* const LOG_CONFIG =
    "log4cplus.rootLogger=TRACE, STDERR\n"
    "log4cplus.appender.STDERR=log4cplus::ConsoleAppender\n"
    "log4cplus.appender.STDERR.logToStdErr=true\n"
    "log4cplus.appender.STDERR.layout=log4cplus::PatternLayout\n"
    "log4cplus.appender.STDERR.layout.ConversionPattern=%p %m%n\n";

// An empty last field is lost: "w|zoom|" gives two parts, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}
}  // namespace

std::string LoopbackServerUri(int port) { return "rux.rr://127.0.0.1:" + std::to_string(port); }

std::string ExpectedCommandList() {
  // The zoom and scale rows are each written as two adjoining literals that form one line, which
  // makes 16 lines in all.
  return "Supported commands:\n"
         "command [-c]      argument(s) [-a]\n"
         "attach            server_uri data_stream\n"
         "detach            none\n"
         "flip              h (horizontal)     v (vertical)\n"
         "rotate            c (clockwise)      a (anticlockwise)\n"
         "zoom              i (zooming in)     o (zooming out)              "
         "d (zooming to default scale)\n"
         "scale             f (FIT)            d (default scale factor)     "
         "scale_factor (e.g. [2], [1/10])\n"
         "select_points     none\n"
         "statistics        none\n"
         "tabular           none\n"
         "scale_rotate_cut  none\n"
         "slit              none\n"
         "pick              none\n"
         "load              file[HDU_index]\n"
         "distance          none\n";
}

TestServerProcess::TestServerProcess(const std::string& mode, int delay_ms) : uri_(LoopbackServerUri(FreePort())) {
  process_ = std::make_unique<ChildProcess>(REMOTE_TEST_SERVER,
                                            std::vector<std::string>{uri_, mode, std::to_string(delay_ms)});
  // Clients may be started as soon as the constructor returns, so it must not return before the
  // server is ready. On failure the exception carries the server's output.
  if (!process_->waitForOutput("Remote Control Server ready", std::chrono::seconds(60))) {
    throw std::runtime_error("test server did not start: " + process_->output());
  }
}

std::vector<RecordedRequest> TestServerProcess::requests() const {
  const std::string prefix = "request: ";
  std::vector<RecordedRequest> found;
  for (const auto& line : Split(process_->output(), '\n')) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    auto fields = Split(line.substr(prefix.size()), '|');
    // A command without arguments is printed as "request: w|zoom|", which splits into two fields.
    // The resize adds the empty third one, which then gives an empty argument list.
    fields.resize(3);
    found.push_back({fields[0], fields[1], Split(fields[2], ',')});
  }
  return found;
}

// Reads the whole output again at each poll, so a request printed before the call counts as well.
bool TestServerProcess::waitForRequest(const std::string& command) {
  return WaitUntil([&] {
    for (const auto& request : requests()) {
      if (request.command == command) return true;
    }
    return false;
  });
}

bool TestServerProcess::cancelled() const {
  for (const auto& line : Split(process_->output(), '\n')) {
    if (line == "cancelled") return true;
  }
  return false;
}

RemoteClientRunner::RemoteClientRunner() : log_config_("vyx-remoteclient") {
  log_config_.write(LOG_CONFIG_FILE, LOG_CONFIG);
}

std::unique_ptr<ChildProcess> RemoteClientRunner::start(const std::vector<std::string>& args) const {
  return std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/vyxRemoteClient", args,
                                        std::vector<std::string>{"VYX_LOGCONFIG_PATH=" + log_config_.path()});
}

std::string RemoteClientRunner::configurationLine() const {
  return "Logging properties exist: " + log_config_.file(LOG_CONFIG_FILE) + "\n";
}

ClientRun Finish(ChildProcess& client, std::chrono::milliseconds timeout) {
  // The wait comes first so that both streams are read after the process has ended.
  const int status = client.wait(timeout);
  return {status, client.output(), client.errors()};
}

}  // namespace test
}  // namespace vyx
