/*
 * Runs a vyxBroker child process for a test, with its configuration in a temporary folder and its
 * ports in a range probed as free. The constructor only writes the ini and logging files and
 * prepares arguments and environment; Start launches the process and waits for readiness. Stop
 * moves the finished run's text into earlier_output, from which Output, WaitForOutput and
 * SanitizerReported read across restarts. The port number also names the shared-memory segments,
 * which ties the destructor's cleanup to this broker.
 */
#include "vyx/testsupport/TestBroker.h"

#include <sstream>
#include <utility>

#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/SharedMemory.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

namespace {

// Every line reaches the output file at once (tests wait for lines).
std::string LogProperties(const std::string& level) {
  return "log4cplus.rootLogger=" + level +
         ", STDOUT\n"
         "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender\n"
         "log4cplus.appender.STDOUT.ImmediateFlush=true\n"
         "log4cplus.appender.STDOUT.layout=log4cplus::PatternLayout\n"
         "log4cplus.appender.STDOUT.layout.ConversionPattern=%p - %m%n\n";
}

}  // namespace

std::string DataBrokerIniText(const TestBrokerSettings& s) {
  std::ostringstream ini;
  ini << "[databroker]\n"
      << "shm_timeout=" << s.shm_timeout << "\n"
      << "waiting_time=" << s.waiting_time << "\n"
      << "reply_time=" << s.reply_time << "\n"
      << "heartbeat_interval=" << s.heartbeat_interval << "\n"
      << "heartbeat_timeout=" << s.heartbeat_timeout << "\n"
      << "min_port=" << s.min_port << "\n"
      << "max_port=" << s.max_port << "\n";
  return ini.str();
}

TestBroker::TestBroker(const TestBrokerSettings& settings, std::vector<std::string> arguments)
    : config("vyx-test-broker"), host_(settings.host), port_(FreePortRange(PORTS)), args(std::move(arguments)) {
  TestBrokerSettings written = settings;
  // Only when both limits are 0 are the topic ports derived: with port_ 20000 and PORTS 8 they
  // become 20001 to 20007, the rest of the reserved range.
  if (written.min_port == 0 && written.max_port == 0) {
    written.min_port = port_ + 1;
    written.max_port = port_ + PORTS - 1;
  }
  config.write("databroker.ini", DataBrokerIniText(written));
  std::ostringstream transfer_ini;
  transfer_ini << "[datatransferlib]\n"
               << "reply_time=" << settings.transfer_reply_time << "\n"
               << "max_age_data_sample=" << settings.max_age_data_sample << "\n";
  config.write("datatransferlib.ini", transfer_ini.str());
  const std::string properties = LogProperties(settings.log_level);
  config.write("log4cplus_vyxbroker.properties", properties);
  for (const auto& program : settings.logged_programs) {
    config.write("log4cplus_" + program + ".properties", properties);
  }
  if (args.empty()) args.push_back(Uri());
  process_env = Env();
  process_env.insert(process_env.end(), settings.env.begin(), settings.env.end());
}

TestBroker::~TestBroker() {
  // The broker must have ended before the removal, or it could still create segments. The prefix
  // has to match the names SegmentPath builds.
  Stop();
  RemoveSegmentsWithPrefix("vyx-" + std::to_string(port_) + "_");
}

void TestBroker::SetReadyProbe(std::function<ReadyProbe()> make_probe) { make_ready_probe = std::move(make_probe); }

bool TestBroker::Start() {
  // Besides ending a running broker, this saves its output before the next line replaces the child
  // that holds it.
  Stop();
  child = std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/vyxBroker", args, process_env);
  output_saved = false;
  if (!make_ready_probe) return child->waitForOutput("Server ready", std::chrono::seconds(60));
  const ReadyProbe serving = make_ready_probe();
  // An exited child ends the wait early instead of using up the time-out; the second running()
  // check then turns that exit into false.
  return WaitUntil([&] { return !child->running() || serving(); }) && child->running();
}

int TestBroker::Stop(std::chrono::milliseconds timeout) {
  if (!child) return -1;
  const int status = child->stop(timeout);
  // The child is kept after a stop so that process() still works; output_saved keeps a second Stop
  // from appending the same text again.
  if (!output_saved) earlier_output += child->output() + child->errors();
  output_saved = true;
  return status;
}

std::string TestBroker::Uri() const { return "rux.rr://" + host_ + ":" + std::to_string(port_); }
std::string TestBroker::BrokerUri() const { return Uri() + "/broker"; }
std::string TestBroker::ClientUri() const { return BrokerUri() + "/Broker1"; }

std::vector<std::string> TestBroker::Env() const {
  return {"VYX_TRANSFERCONFIG_PATH=" + config.path(), "VYX_LOGCONFIG_PATH=" + config.path()};
}

std::string TestBroker::SegmentPath(const std::string& stream) const {
  return "/dev/shm/vyx-" + std::to_string(port_) + "_" + stream;
}

std::string TestBroker::Output() const {
  // Once saved, the child's text is already part of earlier_output, and adding it again would
  // duplicate the run.
  if (!child || output_saved) return earlier_output;
  return earlier_output + child->output() + child->errors();
}

bool TestBroker::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  // The search covers earlier runs too, so after a restart a text the previous run wrote matches
  // at once.
  return WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeout);
}

bool TestBroker::SanitizerReported() const { return Output().find("Sanitizer") != std::string::npos; }

}  // namespace test
}  // namespace vyx
