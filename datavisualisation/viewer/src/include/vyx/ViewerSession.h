#ifndef VYX_VIEWER_SESSION_H
#define VYX_VIEWER_SESSION_H

#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "vyx/ViewerStartup.h"

class QWidget;
class VyxImageWidget;

namespace vyx {

class VyxLogger;
class ViewerRemoteControl;

// What a viewer window holds from start to end besides its form: the start-up values, the
// logger, the image library, the remote-control server and the start-up timer.
//
// A window's Init calls Begin, builds its form and wiring, then Connect. Its destructor calls
// BeginShutdown, destroys its widgets, then EndShutdown: so the widgets (which may log, touch
// images or answer a remote command while they go) go before the server, the image library and
// the logger.
class ViewerSession {
 public:
  // title: the window's name in the log lines ("VYX Standard Viewer").
  ViewerSession(const char* logger_name, const char* module_name, const QString& title);
  ~ViewerSession();
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;

  // Takes the parsed command line; then the logger and the image library (argv0: the program's
  // path). False when start-up stops.
  bool Begin(const ViewerStartup& startup, const char* argv0);
  // The server for the widgets when a URI was given, and the start-up timer, which runs
  // apply_startup_values once from the event loop. False, with the reason logged and on standard
  // error, when the server did not start: start-up stops.
  bool Connect(QWidget* window, const QList<VyxImageWidget*>& widgets,
               const std::function<void()>& apply_startup_values);
  // Logs "<title> was stopped." and hands no further command to the widgets.
  void BeginShutdown();
  // The server, the image library and the logger, in this order; once (the destructor calls it
  // when the window did not).
  void EndShutdown();

  // The status for a start-up that stopped: 0 after the help text, 2 after a bad command line,
  // 1 when the remote-control server did not start.
  int exit_status() const { return startup_values.stop_status < 0 ? 0 : startup_values.stop_status; }
  const ViewerStartup& startup() const { return startup_values; }
  VyxLogger* logger() const { return session_logger.get(); }
  ViewerRemoteControl* remote_control() const { return remote.get(); }
  const QTimer& startup_timer() const { return startup_values_timer; }
  // Logs at debug level.
  void Debug(const char* text) const;
  void Info(const QString& text) const;

 private:
  const char* logger_name;
  const char* module_name;
  QString title;
  ViewerStartup startup_values;
  std::unique_ptr<VyxLogger> session_logger;
  bool ended = false;
  std::unique_ptr<ViewerRemoteControl> remote;
  QTimer startup_values_timer;
};

}  // namespace vyx

#endif
