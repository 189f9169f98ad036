/*
 * Runs a main window that feeds two image widgets from one session. Init starts the session,
 * builds the form, gives the widgets their dialogs, connects signals and finally sets up remote
 * control, and each step relies on the ones before it. Start-up values and detaching travel as
 * signals of the window to both image widgets, while the three test buttons act on the left one.
 * Shutdown runs the other way round, so that the widgets are gone before the session whose logger
 * they were given.
 */
#include "vyx/VyxTestViewer.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPushButton>
#include <QRgb>
#include <QVector>

#include "Ui_VyxTestViewerForm.h"
#include "vyx/MyPickObjectDialog.h"
#include "vyx/ViewerConnections.h"
#include "vyx/ViewerDialogs.h"
#include "vyx/ViewerRemoteControl.h"
#include "vyx/VyxLogger.h"
#include "vyx/vyxRenderingPluginHUXInvers.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

VyxTestViewer::VyxTestViewer(QWidget* parent)
    : QMainWindow(parent),
      session("VyxTestViewer", "VYXTestViewer", "VYX Test Viewer"),
      ui(std::make_unique<Ui_VyxTestViewerForm>()) {}

VyxTestViewer::~VyxTestViewer() {
  session.BeginShutdown();
  // The dialog has no parent widget, so nothing else deletes it. After a normal close the pointer
  // is already null and this does nothing.
  delete pick_object_dialog;
  pick_object_dialog = nullptr;
  // Done by hand because the base class would delete the central widget only after the session
  // member is gone, while the image widgets still hold its logger. Without a successful Init there
  // is no central widget, and deleting null is harmless.
  delete centralWidget();
  ui.reset();
  session.EndShutdown();
}

bool VyxTestViewer::Init(int argc, char** argv) {
  return Init(vyx::ParseViewerCommandline(argc, argv), argv[0]);
}

bool VyxTestViewer::Init(const vyx::ViewerStartup& startup, const char* argv0) {
  pick_object_dialog = nullptr;
  inverted_renderer = nullptr;
  active_renderer = 0;
  // A failed start returns before the form exists, so the destructor must also work on a window
  // without widgets.
  if (!session.Begin(startup, argv0)) return false;
  // The ui pointers used by all the following steps are set here.
  ui->setupUi(this);
  CreateDialogsLeft();
  CreateDialogsRight();
  RegisterMetaTypes();
  ConnectWidgets();
  return ConnectRemoteControl();
}

void VyxTestViewer::CreateDialogsLeft() {
  left_dialogs = vyx::CreateViewerDialogs();
  ui->vyxLeftImageWidget->InitializeDialogMap(left_dialogs);
}

void VyxTestViewer::CreateDialogsRight() {
  // Each image widget gets its own set of dialogs, so the two sides do not share dialog objects.
  right_dialogs = vyx::CreateViewerDialogs();
  ui->vyxRightImageWidget->InitializeDialogMap(right_dialogs);
}

void VyxTestViewer::RegisterMetaTypes() {
  // Qt finds the argument types of queued signals by name, so the string has to match the spelling
  // used in the signal's signature, not just the type.
  qRegisterMetaType<QImage*>("QImage*const");
  qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
  qRegisterMetaType<QList<QString>>("QList<QString>");
}

void VyxTestViewer::ConnectWidgets() {
  ConnectWidgetPanning();
  ConnectWidgetScaleButton();
  ConnectWidgetLeftImageWidget();
  ConnectWidgetRightImageWidget();
}

void VyxTestViewer::ConnectWidgetPanning() {
  session.Debug("Attach signals/slots of VYX Panning Widget.");
  vyx::ConnectPanning(ui->vyxLeftImageWidget, ui->vyxLeftPanningWidget);
  vyx::ConnectPanning(ui->vyxRightImageWidget, ui->vyxRightPanningWidget);
}

void VyxTestViewer::ConnectWidgetScaleButton() {
  session.Debug("Attach signals/slots of VYX Scale Buttons Widget.");
  vyx::ConnectScaleButtons(ui->vyxLeftScaleButtonsWidget, ui->vyxLeftImageWidget);
  vyx::ConnectScaleButtons(ui->vyxRightScaleButtonsWidget, ui->vyxRightImageWidget);
}

void VyxTestViewer::ConnectWidgetLeftImageWidget() {
  session.Debug("Attach signals/slots of VYX Left Image Widget.");
  VyxImageWidget* image = ui->vyxLeftImageWidget;
  image->set_logger(session.logger());
  vyx::ConnectStartupSignals(this, image);
  connect(ui->pushButtonPNG, &QPushButton::clicked, this, &VyxTestViewer::LoadTransparentPNG);
  connect(ui->pushButtonDialogTest, &QPushButton::clicked, this, &VyxTestViewer::ShowModifiedDialog);
  connect(ui->pushButtonRendering, &QPushButton::clicked, this, &VyxTestViewer::SwitchRendering);
  // Both image widgets report to the same method, so the log line does not tell which side
  // received its last segment.
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (session.startup().timestamp) image->ActivateTimestampDisplay();
}

void VyxTestViewer::ConnectWidgetRightImageWidget() {
  session.Debug("Attach signals/slots of VYX Right Image Widget.");
  VyxImageWidget* image = ui->vyxRightImageWidget;
  image->set_logger(session.logger());
  vyx::ConnectStartupSignals(this, image);
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (session.startup().timestamp) image->ActivateTimestampDisplay();
}

bool VyxTestViewer::ConnectRemoteControl() {
  // HandleArguments is passed as a callback, not called here. The values it emits reach the image
  // widgets only because ConnectWidgets has run before.
  return session.Connect(this, {ui->vyxLeftImageWidget, ui->vyxRightImageWidget}, [this] { HandleArguments(); });
}

void VyxTestViewer::HandleArguments() { vyx::EmitStartupValues(this, session.startup()); }

void VyxTestViewer::ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                                         const std::vector<std::string>& arguments) {
  // Without a remote control the command is dropped silently.
  if (session.remote_control() != nullptr) session.remote_control()->HandOver(image_widget_name, command, arguments);
}

void VyxTestViewer::LastSegment() {
  session.Info("VYX Test Viewer received last segment info =============================");
}

void VyxTestViewer::SwitchRendering() {
  // The renderer is created on the first press and added once; later presses only change which one
  // is active. It has to be added before its ID is activated below.
  if (inverted_renderer == nullptr) {
    inverted_renderer = new VyxRenderingPluginHUXInvers;
    ui->vyxLeftImageWidget->AddRenderingPlugins(inverted_renderer);
  }
  // Toggles between the two IDs: 0 becomes 1000 on the first press and 0 again on the second.
  active_renderer = active_renderer == 0 ? VYX_RENDERING_PLUGIN_HUX_RESERVED_1 : 0;
  session.Info(QString("Switch to rendering plugin with ID: %1. Please reload image now.").arg(active_renderer));
  ui->vyxLeftImageWidget->SetActiveRenderingPlugin(active_renderer);
}

void VyxTestViewer::LoadTransparentPNG() {
  // Qt does not expand "~": the home folder by its path.
  const QString file = QFileDialog::getOpenFileName(this, "Select overlay file", QDir::homePath(), "Overlay (*.png)");
  // A cancelled file dialog returns an empty name, and the present overlay is kept.
  if (file.isEmpty()) return;
  ui->vyxLeftImageWidget->SetOverlayImageFile(file);
}

void VyxTestViewer::ShowModifiedDialog() {
  // The pointer stays set when the dialog is merely hidden, so pressing again does not bring it
  // back. This also keeps the connections below from being made twice.
  if (pick_object_dialog != nullptr) return;
  pick_object_dialog = new MyPickObjectDialog;
  pick_object_dialog->ExtendDialog();
  pick_object_dialog->show();
  connect(pick_object_dialog, &VyxDialog::ParameterChanged, ui->vyxLeftImageWidget,
          &VyxImageWidget::DialogParameterChanged);
  connect(ui->vyxLeftImageWidget, &VyxImageWidget::SetChangedDialogParameter, pick_object_dialog,
          &VyxDialog::SetChangedParameter);
}

void VyxTestViewer::closeEvent(QCloseEvent* event) {
  if (ui->vyxLeftImageWidget != nullptr) ui->vyxLeftImageWidget->CloseAllDialogs();
  if (ui->vyxRightImageWidget != nullptr) ui->vyxRightImageWidget->CloseAllDialogs();
  // Being a window of its own, the dialog would stay open after the main window closed. Clearing
  // the pointer keeps the destructor from deleting it again.
  if (pick_object_dialog != nullptr) {
    pick_object_dialog->close();
    delete pick_object_dialog;
    pick_object_dialog = nullptr;
  }
  emit DetachStream();
  event->accept();
}
