// vyxScreenshot: saves the whole screen of an X display as an image file, in the format that the
// file name's suffix names. Used by the demo and the real-window tests under Xvfb.
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

#include <iostream>
#include <string>

#include "vyx/CommandLineParserBuilder.h"
#include "vyx/GuiCommandLine.h"

namespace {

const int EXIT_USAGE = 2;
const int EXIT_FAILED = 1;

// The image format that the file name's suffix names, or empty with the reason in refusal.
QByteArray FormatOfName(const std::string& file, std::string* refusal) {
  const QByteArray suffix = QFileInfo(QString::fromLocal8Bit(file.c_str())).suffix().toLower().toLocal8Bit();
  const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
  if (formats.contains(suffix)) return suffix;
  std::string supported;
  for (const QByteArray& format : formats) supported += (supported.empty() ? "" : ", ") + format.toStdString();
  *refusal = "cannot write " + file + ": " +
             (suffix.isEmpty() ? std::string("the name has no suffix naming an image format")
                               : "no image format \"" + suffix.toStdString() + "\"") +
             " (formats: " + supported + ")";
  return QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  vyx::GuiCommandLine command_line(argc, argv);
  std::string file;
  vyx::CommandLineParserBuilder builder;
  vyx::CommandLineParser parser = builder.buildScreenshotParser(file);
  if (parser.parse(command_line.own_argc(), command_line.own_argv()) < 0) return parser.showedHelp() ? 0 : EXIT_USAGE;
  std::string refusal;
  const QByteArray format = FormatOfName(file, &refusal);
  if (format.isEmpty()) {
    vyx::CommandLineParser::ReportError(refusal);
    return EXIT_USAGE;
  }
  const std::string missing_display = command_line.MissingDisplay();
  if (!missing_display.empty()) {
    std::cerr << "Error: " << missing_display << std::endl;
    return vyx::EXIT_NO_DISPLAY;
  }
  const auto application = vyx::StartGuiApplication<QGuiApplication>(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::cerr << "vyxScreenshot: no screen" << std::endl;
    return EXIT_FAILED;
  }
  if (!screen->grabWindow(0).save(QString::fromLocal8Bit(file.c_str()), format.constData())) {
    std::cerr << "vyxScreenshot: could not write " << file << std::endl;
    return EXIT_FAILED;
  }
  return 0;
}
