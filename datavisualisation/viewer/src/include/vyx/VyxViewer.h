#ifndef VYX_VYX_VIEWER_H
#define VYX_VYX_VIEWER_H

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "vyx/ViewerSession.h"

class QCloseEvent;
class Ui_VyxViewerForm;
class VyxDialog;

// The standard viewer's main window: one image widget, ten control widgets and the image
// widget's eighteen dialogs, the start-up values of the command line and, with a remote-control
// URI, the remote-control server that commands the image widget by its object name.
class VyxViewer : public QMainWindow {
  Q_OBJECT

 public:
  explicit VyxViewer(QWidget* parent = nullptr);
  // Widgets and dialogs first, then the server, the image library and the logger.
  ~VyxViewer() override;

  // The start-up sequence; false when the program shall end without a window (see exit_status).
  bool Init(int argc, char** argv);
  // The same with a command line parsed already (argv0: the program's path).
  bool Init(const vyx::ViewerStartup& startup, const char* argv0);
  // The status for a start-up that stopped: 0 after the help text, 2 after a bad command line,
  // 1 when the remote-control server did not start.
  int exit_status() const { return session.exit_status(); }

  // The handler of the server's commands (any thread): hands the command to the image widget
  // of that name on the GUI thread; any other name gets "ERROR: Image Widget '<name>' not found!".
  void ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                            const std::vector<std::string>& arguments);
  // Called by the image widget after the last segment of an image.
  void LastSegment();

  // The timer that applies the start-up values; active from Init until it fires.
  const QTimer& startup_timer() const { return session.startup_timer(); }
  const QMap<QString, VyxDialog*>& dialog_map() const { return dialogs; }
  vyx::ViewerRemoteControl* remote_control() const { return session.remote_control(); }

 public slots:
  void HandleArguments();

 signals:
  void AttachDataFile(QString filename);
  void AttachDataStream(QString data_stream);
  void DetachStream();
  void SetDataStream(QString startup_data_stream);
  void SetImageScale(QString startup_image_scale);
  void SetNoWaitNewData(bool startup_no_wait_new_data);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RegisterMetaTypes();
  void CreateDialogs();
  void ConnectWidgets();
  bool ConnectRemoteControl();

  vyx::ViewerSession session;
  std::unique_ptr<Ui_VyxViewerForm> ui;
  QMap<QString, VyxDialog*> dialogs;
};

#endif
