// vyxPublisherSimulator: publishes test samples into a data stream until SIGINT or SIGTERM.
#include "vyx/VyxPublisherSimulator.h"
#include "vyx/simulator/ProgramMain.h"

int main(int argc, char** argv) { return vyx::simulator::RunSimulatorProgram<vyx::VyxPublisherSimulator>(argc, argv); }
