// vyxSubscriberSimulator: receives a data stream, logs its samples and optionally dumps images
// as FITS files, until SIGINT or SIGTERM.
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/simulator/ProgramMain.h"

int main(int argc, char** argv) { return vyx::simulator::RunSimulatorProgram<vyx::VyxSubscriberSimulator>(argc, argv); }
