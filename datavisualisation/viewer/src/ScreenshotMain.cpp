// vyxScreenshot: saves the whole screen of the display in DISPLAY as a PNG file. Used by the
// demo and the real-window tests under Xvfb.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Usage: vyxScreenshot FILE.png\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "vyxScreenshot: no screen\n");
    return 1;
  }
  if (!screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vyxScreenshot: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
