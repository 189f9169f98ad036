/*
 * Carries remote commands from the server's request thread to the image widgets on the GUI thread
 * and their replies back. HandOver numbers a command and queues it, Deliver looks up the widget by
 * object name and runs it, and the widget's response signal passes the reply to the server.
 * Withdraw cancels what has been handed over so far. On shutdown StopHandOver comes first, so that
 * nothing new is queued for an object about to go.
 */
#include "vyx/ViewerRemoteControl.h"

#include <QWidget>

#include "vyx/LoggableText.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx {

std::string ImageWidgetNotFound(const std::string& image_widget_name) {
  return "ERROR: Image Widget '" + image_widget_name + "' not found!";
}

std::unique_ptr<ViewerRemoteControl> ViewerRemoteControl::Start(QWidget* window, const QList<VyxImageWidget*>& widgets,
                                                                const QString& uri, VyxLogger* logger,
                                                                std::string* failure) {
  // Lets the caller tell the two null results apart: failure stays empty when no URI was given and
  // holds the reason when the server did not start.
  failure->clear();
  if (uri.isEmpty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "No remote server port activated.");
    return nullptr;
  }
  auto remote = std::make_unique<ViewerRemoteControl>(window, widgets, uri, logger);
  *failure = remote->remote_server->WaitForStart();
  if (!failure->empty()) return nullptr;
  return remote;
}

ViewerRemoteControl::ViewerRemoteControl(QWidget* in_window, const QList<VyxImageWidget*>& widgets, const QString& uri,
                                         VyxLogger* in_logger)
    : window(in_window), logger(in_logger) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Adding remote server port on: " + uri.toStdString());
  remote_server = std::make_unique<VyxRemoteControl>(uri.toStdString(), logger);
  remote_server->StartRemoteControlServer();
  command_connection = remote_server->remote_command_signal.connect(
      [this](const std::string& name, const std::string& command, const std::vector<std::string>& arguments) {
        HandOver(name, command, arguments);
      });
  cancel_connection = remote_server->remote_cancel_signal.connect([this] { Withdraw(); });
  for (VyxImageWidget* widget : widgets) {
    // A bare pointer, valid because the destructor cuts these connections before it destroys the
    // server.
    VyxRemoteControl* reply_to = remote_server.get();
    response_connections.push_back(widget->remote_response_signal.connect(
        [reply_to](const std::string& reply) { reply_to->ProcessResponse(reply); }));
  }
}

// Order matters: no more queuing, then no more signals in either direction, and only then the
// server itself.
ViewerRemoteControl::~ViewerRemoteControl() {
  StopHandOver();
  for (auto& connection : response_connections) connection.disconnect();
  command_connection.disconnect();
  cancel_connection.disconnect();
  remote_server.reset();
}

// Runs on the thread that emits the command signal, so it touches no widget.
void ViewerRemoteControl::HandOver(const std::string& image_widget_name, const std::string& command,
                                   const std::vector<std::string>& arguments) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "VyxViewer::ProcessRemoteCommand: Image widget: " + LoggableText(image_widget_name));
  {
    // Check and queuing share one lock; once StopHandOver has returned, no further call can be
    // queued. Later commands are answered with "not found" at once, outside the lock.
    std::lock_guard<std::mutex> lock(hand_over_mutex);
    if (handing_over) {
      const std::uint64_t number = ++handed;
      // The lambda copies its strings, since the references are gone by the time the GUI thread
      // runs it.
      QMetaObject::invokeMethod(
          &gui_context,
          [this, number, image_widget_name, command, arguments] {
            Deliver(number, image_widget_name, command, arguments);
          },
          Qt::QueuedConnection);
      return;
    }
  }
  ReplyNotFound(image_widget_name);
}

void ViewerRemoteControl::StopHandOver() {
  std::lock_guard<std::mutex> lock(hand_over_mutex);
  handing_over = false;
}

void ViewerRemoteControl::Deliver(std::uint64_t number, const std::string& image_widget_name,
                                  const std::string& command, const std::vector<std::string>& arguments) {
  // With withdrawn at 3, queued commands 1 to 3 are skipped and 4 is run.
  if (number <= withdrawn.load()) return;  // "stop_remote" has answered it
  VyxImageWidget* target = nullptr;
  if (window != nullptr) {
    const QString name = QString::fromStdString(image_widget_name);
    // Searches all levels below the window; the first widget with the name wins.
    for (VyxImageWidget* widget : window->findChildren<VyxImageWidget*>()) {
      if (widget->objectName() == name) {
        target = widget;
        break;
      }
    }
  }
  if (target == nullptr) {
    ReplyNotFound(image_widget_name);
    return;
  }
  target->ProcessRemoteCommand(command, arguments);
}

// Commands still queued are skipped by their number; one already running in a widget is cancelled
// by the queued call. A command handed over after that call was queued runs behind it and is not
// cancelled.
void ViewerRemoteControl::Withdraw() {
  // On the request thread, inside "stop_remote", before the server answers the pending command.
  withdrawn.store(handed.load());
  QMetaObject::invokeMethod(
      &gui_context,
      [this] {
        if (window == nullptr) return;
        for (VyxImageWidget* widget : window->findChildren<VyxImageWidget*>()) widget->CancelRemoteCommand();
      },
      Qt::QueuedConnection);
}

void ViewerRemoteControl::ReplyNotFound(const std::string& image_widget_name) {
  remote_server->ProcessResponse(ImageWidgetNotFound(image_widget_name));
}

}  // namespace vyx
