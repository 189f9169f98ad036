#ifndef VYX_RUN_VIEWER_H
#define VYX_RUN_VIEWER_H

namespace vyx {

// Runs a viewer window in the running application: Init, then the event loop. The status of a
// start-up that stopped, else the event loop's. The window goes before the application.
template <typename Window, typename Application>
int RunViewer(Application& application, int argc, char** argv) {
  Window viewer;
  if (!viewer.Init(argc, argv)) return viewer.exit_status();
  viewer.show();
  return application.exec();
}

}  // namespace vyx

#endif
