#ifndef VYX_VIEWER_STARTUP_H
#define VYX_VIEWER_STARTUP_H

#include <QObject>
#include <QString>

#include <memory>

namespace vyx {

class VyxLogger;

// What a viewer's command line asks for at start.
struct ViewerStartup {
  QString file_name;
  QString data_stream;
  QString remote_control_uri;
  QString image_scale;
  bool timestamp = false;
  bool debug = false;
  // Set when start-up shall stop: 0 after the help text, 2 after a bad command line, 1 after a
  // failed start (see ViewerSession).
  int stop_status = -1;

  bool stops() const { return stop_status >= 0; }
  // A start-up value for the start-up timer (the remote-control URI alone is none).
  bool hasStartupValues() const { return !file_name.isEmpty() || !data_stream.isEmpty() || !image_scale.isEmpty(); }
};

// Parses the viewers' option set; the parser prints the help or the error itself.
ViewerStartup ParseViewerCommandline(int argc, char** argv);

// The viewer's logger for the program argv0: debug level first when asked, then configured
// with the module name; logs "<title> was started." and the debug line.
std::unique_ptr<VyxLogger> StartViewerLogger(const char* logger_name, const char* argv0, const char* module_name,
                                             bool debug, const QString& title);

// Applies the start-up values through the window's signals: the image scale first, then a file
// or, without one, the stream (shown in the data-stream widget, then attached).
template <typename Window>
void EmitStartupValues(Window* window, const ViewerStartup& startup) {
  if (!startup.image_scale.isEmpty()) emit window->SetImageScale(startup.image_scale);
  if (!startup.file_name.isEmpty()) {
    emit window->AttachDataFile(startup.file_name);
    return;
  }
  if (!startup.data_stream.isEmpty()) {
    emit window->SetDataStream(startup.data_stream);
    emit window->AttachDataStream(startup.data_stream);
  }
}

// The time between Init and the application of the start-up values.
const int STARTUP_DELAY_MS = 500;

}  // namespace vyx

#endif
