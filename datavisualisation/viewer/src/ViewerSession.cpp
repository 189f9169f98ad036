/*
 * Holds what a viewer needs around its window: startup values, logger, hux and remote control.
 * Begin comes first, Connect once the widgets exist, then BeginShutdown before the widgets are
 * destroyed and EndShutdown after them.
 */
#include "vyx/ViewerSession.h"

#include <iostream>
#include <string>

#include "vyx/ViewerRemoteControl.h"
#include "vyx/VyxLogger.h"
#include "vyx/initHux.h"

namespace vyx {

ViewerSession::ViewerSession(const char* in_logger_name, const char* in_module_name, const QString& in_title)
    : logger_name(in_logger_name), module_name(in_module_name), title(in_title) {
  startup_values_timer.setSingleShot(true);
  startup_values_timer.setInterval(STARTUP_DELAY_MS);
}

// Covers owners that never called EndShutdown; a second call does nothing.
ViewerSession::~ViewerSession() { EndShutdown(); }

bool ViewerSession::Begin(const ViewerStartup& startup, const char* argv0) {
  startup_values = startup;
  // No logger exists on this path.
  if (startup_values.stops()) return false;
  session_logger = StartViewerLogger(logger_name, argv0, module_name, startup_values.debug, title);
  InitHux();
  return true;
}

bool ViewerSession::Connect(QWidget* window, const QList<VyxImageWidget*>& widgets,
                            const std::function<void()>& apply_startup_values) {
  std::string failure;
  remote =
      ViewerRemoteControl::Start(window, widgets, startup_values.remote_control_uri, session_logger.get(), &failure);
  if (!failure.empty()) {
    const std::string text =
        "Remote control server at " + startup_values.remote_control_uri.toStdString() + " not started: " + failure;
    VyxLogger::writeToLogger(session_logger.get(), VyxLogger::VYX_ERROR, text);
    std::cerr << "Error: " << text << std::endl;
    // Leaves the exit status for the caller, who only sees false.
    startup_values.stop_status = 1;
    return false;
  }
  // With the window as context, the callback is dropped if the window dies before the timer fires.
  // The delay starts only if there are values to apply.
  QObject::connect(&startup_values_timer, &QTimer::timeout, window, apply_startup_values);
  if (startup_values.hasStartupValues()) startup_values_timer.start();
  return true;
}

void ViewerSession::BeginShutdown() {
  Info(title + " was stopped.");
  if (remote) remote->StopHandOver();
}

void ViewerSession::EndShutdown() {
  if (ended) return;
  ended = true;
  // The remote control keeps a bare pointer to the logger, so it must go first.
  remote.reset();
  // Also after a start-up that stopped early.
  EndHux();
  session_logger.reset();
}

void ViewerSession::Debug(const char* text) const {
  VyxLogger::writeToLogger(session_logger.get(), VyxLogger::VYX_DEBUG, text);
}

void ViewerSession::Info(const QString& text) const {
  VyxLogger::writeToLogger(session_logger.get(), VyxLogger::VYX_INFO, text.toStdString());
}

}  // namespace vyx
