// vyxViewer: shows one image stream or one FITS file, optionally commanded through a
// remote-control server.
#include <QApplication>

#include "vyx/TerminationHandler.h"
#include "vyx/VyxViewer.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vyx::TerminationHandler termination;
  int status = 0;
  {
    VyxViewer viewer;
    if (!viewer.Init(argc, argv)) return viewer.exit_status();
    viewer.show();
    status = application.exec();
  }
  return status;
}
