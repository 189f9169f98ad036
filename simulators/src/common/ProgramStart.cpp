#include "vyx/simulator/ProgramStart.h"

#include <boost/program_options.hpp>

#include "vyx/CommandLineParser.h"
#include "vyx/VyxLogger.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/StopSignal.h"

namespace vyx {
namespace simulator {

namespace {
// Whether the command line holds the help switch, read with the same option syntax as the
// programs' parsers; every other option is passed over.
bool HelpRequested(int argc, char** argv) {
  namespace po = boost::program_options;
  po::options_description general;
  general.add_options()("help,h", "")("debug,d", "");
  try {
    po::variables_map map;
    po::store(po::command_line_parser(argc, argv).options(general).allow_unregistered().run(), map);
    return map.count("help") != 0;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

std::unique_ptr<VyxLogger> StartSimulator(const std::string& name, int argc, char** argv) {
  auto logger = std::make_unique<VyxLogger>(name, argc > 0 ? argv[0] : name.c_str());
  logger->configure(name);
  InstallStopHandler();
  return logger;
}

bool ParseCommandLine(CommandLineParser& parser, VyxLogger& logger, int argc, char** argv, int* exit_status) {
  const int parsed = parser.parse(argc, argv);
  if (parsed < 0) {
    *exit_status = HelpRequested(argc, argv) ? EXIT_NORMAL : EXIT_USAGE;
    return false;
  }
  if (parsed == 1) logger.setLogLevel(VyxLogger::VYX_DEBUG);
  return true;
}

}  // namespace simulator
}  // namespace vyx
