/*
 * Runs the broker executable as a child process with its own configuration folder, so tests can
 * talk to it over the network. The constructor writes the files and starts the child; WaitReady()
 * watches its output, and Connect() then builds a client on the same port.
 */
#include "vyx/brokertest/BrokerProcess.h"

#include "vyx/VyxBrokerClient.h"

namespace vyx {
namespace test {

namespace {
const int REPLY_TIME_S = 6;
const int CONNECT_WAIT_S = 10;

// Every line at once on standard output, which the test reads while the broker runs.
const char* const LOG_PROPERTIES =
    "log4cplus.rootLogger=TRACE, STDOUT\n"
    "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender\n"
    "log4cplus.appender.STDOUT.ImmediateFlush=true\n"
    "log4cplus.appender.STDOUT.layout=log4cplus::PatternLayout\n"
    "log4cplus.appender.STDOUT.layout.ConversionPattern=%-5p - %m%n\n";
}  // namespace

BrokerProcess::BrokerProcess(int broker_port, const BrokerIni& ini,
                             const std::vector<std::string>& args)
    : port(broker_port), folder(ini) {
  // Written before the child starts, because the child is given this folder for its logging and
  // its port range.
  folder.Write("log4cplus_vyxbroker.properties", LOG_PROPERTIES);
  // Arguments passed in replace the default URI altogether. Uri() still uses the port member, so
  // they have to serve on that port for Connect() to work.
  const std::vector<std::string> arguments =
      args.empty() ? std::vector<std::string>{"rux.rr://127.0.0.1:" + std::to_string(port)} : args;
  child = std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/vyxBroker", arguments,
                                         std::vector<std::string>{
                                             "VYX_TRANSFERCONFIG_PATH=" + folder.path(),
                                             "VYX_LOGCONFIG_PATH=" + folder.path()});
}

bool BrokerProcess::WaitReady() { return child->waitForOutput("Server ready"); }

bool BrokerProcess::SanitizerReported() const {
  return child->errors().find("Sanitizer") != std::string::npos;
}

std::string BrokerProcess::Uri() const {
  return "rux.rr://127.0.0.1:" + std::to_string(port) + "/broker";
}

std::string BrokerProcess::ClientUri() const { return Uri() + "/Broker1"; }

std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> BrokerProcess::Connect()
    const {
  auto client = CreateBrokerClient(ClientUri(), REPLY_TIME_S);
  // Null after ten seconds without a connection; callers check for it.
  if (!WaitForConnection(*client, CONNECT_WAIT_S)) return nullptr;
  return client;
}

}  // namespace test
}  // namespace vyx
