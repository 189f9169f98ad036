#ifndef VYX_VYX_TEST_VIEWER_H
#define VYX_VYX_TEST_VIEWER_H

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "vyx/ViewerSession.h"

class MyPickObjectDialog;
class QCloseEvent;
class Ui_VyxTestViewerForm;
class VyxDialog;
class VyxRenderingPluginHUXInvers;

// The test viewer's main window: two image widgets side by side, each with its panning widget,
// scale buttons and eighteen dialogs, and three buttons that test the left one: the switch
// between the default and the inverted-colour renderer, an overlay picture from a PNG file and
// an extended pick-object dialog.
class VyxTestViewer : public QMainWindow {
  Q_OBJECT

 public:
  explicit VyxTestViewer(QWidget* parent = nullptr);
  // Widgets and dialogs first, then the server, the image library and the logger.
  ~VyxTestViewer() override;

  bool Init(int argc, char** argv);
  bool Init(const vyx::ViewerStartup& startup, const char* argv0);
  int exit_status() const { return session.exit_status(); }
  void ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                            const std::vector<std::string>& arguments);
  void LastSegment();

  const QTimer& startup_timer() const { return session.startup_timer(); }
  int active_renderer_id() const { return active_renderer; }
  MyPickObjectDialog* pick_dialog() const { return pick_object_dialog; }
  vyx::ViewerRemoteControl* remote_control() const { return session.remote_control(); }

 public slots:
  void HandleArguments();
  void LoadTransparentPNG();
  void ShowModifiedDialog();
  void SwitchRendering();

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
  void CreateDialogsLeft();
  void CreateDialogsRight();
  void RegisterMetaTypes();
  void ConnectWidgets();
  void ConnectWidgetPanning();
  void ConnectWidgetScaleButton();
  void ConnectWidgetLeftImageWidget();
  void ConnectWidgetRightImageWidget();
  bool ConnectRemoteControl();

  vyx::ViewerSession session;
  std::unique_ptr<Ui_VyxTestViewerForm> ui;
  QMap<QString, VyxDialog*> left_dialogs;
  QMap<QString, VyxDialog*> right_dialogs;
  // Owned; deleted when the window closes.
  MyPickObjectDialog* pick_object_dialog = nullptr;
  // Handed to the left image widget, which owns it.
  VyxRenderingPluginHUXInvers* inverted_renderer = nullptr;
  int active_renderer = 0;
};

#endif
