#ifndef VYX_RUN_VIEWER_H
#define VYX_RUN_VIEWER_H

#include <QApplication>

#include <cstdio>
#include <iostream>

#include "vyx/GuiCommandLine.h"
#include "vyx/TerminationHandler.h"
#include "vyx/ViewerStartup.h"

namespace vyx {

// The program of a viewer window. Its command line is read before the GUI starts: help (0), a
// bad command line (2) and a missing display (1) end the program without one. Then the
// application, the termination handling, the window's Init and the event loop; the status of a
// start-up that stopped, else the event loop's. The window goes before the application.
template <typename Window>
int RunViewerProgram(int& argc, char** argv, TerminationHandler::Confirmation confirmation) {
  // Output reaches a pipe or file as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  GuiCommandLine command_line(argc, argv);
  const ViewerStartup startup = ParseViewerCommandline(command_line.own_argc(), command_line.own_argv());
  if (startup.stops()) return startup.stop_status;
  const std::string missing_display = command_line.MissingDisplay();
  if (!missing_display.empty()) {
    std::cerr << "Error: " << missing_display << std::endl;
    return EXIT_NO_DISPLAY;
  }
  const auto application = StartGuiApplication<QApplication>(argc, argv);
  TerminationHandler termination(confirmation);
  Window viewer;
  if (!viewer.Init(startup, argv[0])) return viewer.exit_status();
  viewer.show();
  return application->exec();
}

}  // namespace vyx

#endif
