#ifndef VYX_SIMULATOR_PROGRAM_MAIN_H
#define VYX_SIMULATOR_PROGRAM_MAIN_H

#include <cstdio>
#include <exception>
#include <iostream>

#include "vyx/CaughtException.h"
#include "vyx/simulator/ExitStatus.h"

namespace vyx {
namespace simulator {

// The main function of a simulator program: Init, then Run; gives the exit status.
template <class Simulator>
int RunSimulatorProgram(int argc, char** argv) {
  // Log lines reach a pipe or file as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    Simulator simulator;
    if (!simulator.Init(argc, argv)) return simulator.get_exit_status();
    return simulator.Run();
  } catch (const std::exception& e) {
    std::cerr << ExceptionText(e) << std::endl;
    return EXIT_STARTUP_FAILED;
  }
}

}  // namespace simulator
}  // namespace vyx

#endif
