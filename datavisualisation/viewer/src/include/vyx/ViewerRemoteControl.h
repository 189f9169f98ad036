#ifndef VYX_VIEWER_REMOTE_CONTROL_H
#define VYX_VIEWER_REMOTE_CONTROL_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;
class VyxImageWidget;

namespace vyx {

class VyxLogger;
class VyxRemoteControl;

// A viewer's remote-control server and the hand-over of its commands to the image widgets of the
// window. A command arrives on the server's request thread; the look-up of the image widget by
// its object name, the call into it and the not-found reply all run on the GUI thread. Every
// command handed over ends in exactly one reply: the widget's, or the not-found text.
class ViewerRemoteControl {
 public:
  // On the GUI thread. Starts the server at uri and connects the replies of the widgets, in
  // their order, to it.
  ViewerRemoteControl(QWidget* window, const QList<VyxImageWidget*>& widgets, const QString& uri, VyxLogger* logger);
  // Logs "No remote server port activated." and gives null for an empty uri. Otherwise waits
  // until the server serves; null, with the reason in *failure, when it did not start.
  static std::unique_ptr<ViewerRemoteControl> Start(QWidget* window, const QList<VyxImageWidget*>& widgets,
                                                    const QString& uri, VyxLogger* logger, std::string* failure);
  // Disconnects the replies, then stops and deletes the server.
  ~ViewerRemoteControl();
  ViewerRemoteControl(const ViewerRemoteControl&) = delete;
  ViewerRemoteControl& operator=(const ViewerRemoteControl&) = delete;

  // The handler of the server's commands; any thread. Commands that come after StopHandOver get
  // the not-found reply at once.
  void HandOver(const std::string& image_widget_name, const std::string& command,
                const std::vector<std::string>& arguments);
  // No more commands reach the widgets: called before the widgets are destroyed.
  void StopHandOver();

  VyxRemoteControl* server() const { return remote_server.get(); }

 private:
  void Deliver(std::uint64_t number, const std::string& image_widget_name, const std::string& command,
               const std::vector<std::string>& arguments);
  void Withdraw();
  void ReplyNotFound(const std::string& image_widget_name);

  QPointer<QWidget> window;
  VyxLogger* logger;
  std::unique_ptr<VyxRemoteControl> remote_server;
  // Queued calls go through this object, so that they are dropped once it is gone.
  QObject gui_context;
  std::vector<boost::signals2::connection> response_connections;
  boost::signals2::scoped_connection command_connection;
  boost::signals2::scoped_connection cancel_connection;

  std::mutex hand_over_mutex;  // guards handing_over; held while a command is posted
  bool handing_over = true;
  std::atomic<std::uint64_t> handed{0};
  // Commands up to this number were withdrawn by "stop_remote" and are answered already.
  std::atomic<std::uint64_t> withdrawn{0};
};

// The not-found reply for an image widget name.
std::string ImageWidgetNotFound(const std::string& image_widget_name);

}  // namespace vyx

#endif
