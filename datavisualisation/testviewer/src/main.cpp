// vyxTestViewer: two image widgets side by side and three buttons that test the widget library.
// SIGINT, SIGTERM and SIGHUP end it in order at once, without the standard viewer's box.
#include "vyx/RunViewer.h"
#include "vyx/VyxTestViewer.h"

int main(int argc, char** argv) {
  return vyx::RunViewerProgram<VyxTestViewer>(argc, argv, vyx::TerminationHandler::Confirmation::NONE);
}
