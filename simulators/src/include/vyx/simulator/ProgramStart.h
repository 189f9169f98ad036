#ifndef VYX_SIMULATOR_PROGRAM_START_H
#define VYX_SIMULATOR_PROGRAM_START_H

#include <memory>
#include <string>

namespace vyx {

class VyxLogger;
class CommandLineParser;

namespace simulator {

// The program's logger named `name`, configured from the program's properties file (by
// argv[0]), whose lines start with `name`; then the stop handler is installed.
std::unique_ptr<VyxLogger> StartSimulator(const std::string& name, int argc, char** argv);

// Parses the command line into the parser's variables. True to go on (the debug switch lowers
// the logger's threshold to debug); false after the help text or a bad command line (the parser
// also refuses a mode or interval outside its range), with the program's exit status in
// *exit_status (0 after help).
bool ParseCommandLine(CommandLineParser& parser, VyxLogger& logger, int argc, char** argv, int* exit_status);

}  // namespace simulator
}  // namespace vyx

#endif
