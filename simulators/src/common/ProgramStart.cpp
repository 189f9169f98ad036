/*
 * Sets up what a simulator needs before its real work. StartSimulator comes first, because
 * ParseCommandLine uses the logger it returns. The stop handler is in place before the command
 * line is read.
 */
#include "vyx/simulator/ProgramStart.h"

#include <string>

#include "vyx/CommandLineParser.h"
#include "vyx/VyxLogger.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/StopSignal.h"

namespace vyx {
namespace simulator {

std::unique_ptr<VyxLogger> StartSimulator(const std::string& name, int argc, char** argv) {
  auto logger = std::make_unique<VyxLogger>(name, argc > 0 ? argv[0] : name.c_str());
  logger->configure(name);
  InstallStopHandler();
  return logger;
}

bool ParseCommandLine(CommandLineParser& parser, VyxLogger& logger, int argc, char** argv, int* exit_status) {
  const int parsed = parser.parse(argc, argv);
  // A negative result ends the program, and only then is exit_status written.
  if (parsed < 0) {
    *exit_status = parser.showedHelp() ? EXIT_NORMAL : EXIT_USAGE;
    return false;
  }
  if (parsed == 1) logger.setLogLevel(VyxLogger::VYX_DEBUG);
  return true;
}

}  // namespace simulator
}  // namespace vyx
