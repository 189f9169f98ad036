/*
 * Turns the command line into a ViewerStartup and starts the logger. A set stop_status tells the
 * caller to end before a window is built.
 */
#include "vyx/ViewerStartup.h"

#include <string>

#include "vyx/CommandLineParserBuilder.h"
#include "vyx/VyxLogger.h"

namespace vyx {

ViewerStartup ParseViewerCommandline(int argc, char** argv) {
  // The parser fills these during parse, so they must outlive it; they are converted to QString
  // only after success. The timestamp option is written straight into startup.
  std::string file_name;
  std::string data_stream;
  std::string remote_control_uri;
  std::string image_scale;
  ViewerStartup startup;
  CommandLineParserBuilder builder;
  CommandLineParser parser =
      builder.buildViewerParser(file_name, data_stream, remote_control_uri, image_scale, startup.timestamp);
  const int result = parser.parse(argc, argv);
  // Negative means stop: status 0 if help was shown, 2 for a command line that failed to parse. A
  // result of 1 turns on debug.
  if (result < 0) {
    startup.stop_status = parser.showedHelp() ? 0 : 2;
    return startup;
  }
  startup.debug = result == 1;
  startup.file_name = QString::fromStdString(file_name);
  startup.data_stream = QString::fromStdString(data_stream);
  startup.remote_control_uri = QString::fromStdString(remote_control_uri);
  startup.image_scale = QString::fromStdString(image_scale);
  return startup;
}

std::unique_ptr<VyxLogger> StartViewerLogger(const char* logger_name, const char* argv0, const char* module_name,
                                             bool debug, const QString& title) {
  auto logger = std::make_unique<VyxLogger>(logger_name, argv0);
  // Set before the first messages, so that the debug line below is not written at the old level.
  if (debug) logger->setLogLevel(VyxLogger::VYX_DEBUG);
  logger->configure(module_name);
  logger->write(VyxLogger::VYX_INFO, (title + " was started.").toStdString());
  logger->write(VyxLogger::VYX_DEBUG, "Debug log level enabled.");
  return logger;
}

}  // namespace vyx
