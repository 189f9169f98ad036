// vyxViewer: shows one image stream or one FITS file, optionally commanded through a
// remote-control server.
#include "vyx/RunViewer.h"
#include "vyx/VyxViewer.h"

int main(int argc, char** argv) {
  return vyx::RunViewerProgram<VyxViewer>(argc, argv, vyx::TerminationHandler::Confirmation::BOX);
}
