// vyxTestViewer: two image widgets side by side and three buttons that test the widget library.
// It installs no signal handler: signals take their default actions.
#include <QApplication>

#include "vyx/VyxTestViewer.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int status = 0;
  {
    VyxTestViewer viewer;
    if (!viewer.Init(argc, argv)) return viewer.exit_status();
    viewer.show();
    status = application.exec();
  }
  return status;
}
