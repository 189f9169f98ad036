// vyxViewer: shows one image stream or one FITS file, optionally commanded through a
// remote-control server.
#include <QApplication>

#include "vyx/RunViewer.h"
#include "vyx/TerminationHandler.h"
#include "vyx/VyxViewer.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vyx::TerminationHandler termination;
  return vyx::RunViewer<VyxViewer>(application, argc, argv);
}
