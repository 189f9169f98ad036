// vyxTestViewer: two image widgets side by side and three buttons that test the widget library.
// It installs no signal handler: signals take their default actions.
#include <QApplication>

#include "vyx/RunViewer.h"
#include "vyx/VyxTestViewer.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return vyx::RunViewer<VyxTestViewer>(application, argc, argv);
}
