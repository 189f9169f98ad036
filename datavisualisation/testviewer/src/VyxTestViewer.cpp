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
#include "vyx/initHux.h"
#include "vyx/vyxRenderingPluginHUXInvers.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

VyxTestViewer::VyxTestViewer(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui_VyxTestViewerForm>()) {
  startup_values_timer.setSingleShot(true);
  startup_values_timer.setInterval(vyx::STARTUP_DELAY_MS);
  connect(&startup_values_timer, &QTimer::timeout, this, &VyxTestViewer::HandleArguments);
}

VyxTestViewer::~VyxTestViewer() {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_INFO, "VYX Test Viewer was stopped.");
  if (remote) remote->StopHandOver();
  // The widgets (with their dialogs and renderers) and the pick dialog go while the server, the
  // image library and the logger still exist.
  delete pick_object_dialog;
  pick_object_dialog = nullptr;
  delete centralWidget();
  ui.reset();
  remote.reset();
  EndHux();
  logger.reset();
}

bool VyxTestViewer::Init(int argc, char** argv) {
  startup = vyx::ViewerStartup();
  logger.reset();
  pick_object_dialog = nullptr;
  inverted_renderer = nullptr;
  active_renderer = 0;
  if (ParseCommandline(argc, argv)) return false;
  logger = vyx::StartViewerLogger("VyxTestViewer", argv[0], "VYXTestViewer", startup.debug, "VYX Test Viewer");
  InitHux();
  ui->setupUi(this);
  CreateDialogsLeft();
  CreateDialogsRight();
  RegisterMetaTypes();
  ConnectWidgets();
  ConnectRemoteControl();
  if (startup.hasStartupValues()) startup_values_timer.start();
  return true;
}

bool VyxTestViewer::ParseCommandline(int argc, char** argv) {
  startup = vyx::ParseViewerCommandline(argc, argv);
  return startup.stops();
}

void VyxTestViewer::CreateDialogsLeft() {
  left_dialogs = vyx::CreateViewerDialogs();
  ui->vyxLeftImageWidget->InitializeDialogMap(left_dialogs);
}

void VyxTestViewer::CreateDialogsRight() {
  right_dialogs = vyx::CreateViewerDialogs();
  ui->vyxRightImageWidget->InitializeDialogMap(right_dialogs);
}

void VyxTestViewer::RegisterMetaTypes() {
  qRegisterMetaType<QImage*>("QImage*const");
  qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
  qRegisterMetaType<QList<QString>>("QList<QString>");
}

void VyxTestViewer::logDebug(const char* text) {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_DEBUG, text);
}

void VyxTestViewer::ConnectWidgets() {
  ConnectWidgetPanning();
  ConnectWidgetScaleButton();
  ConnectWidgetLeftImageWidget();
  ConnectWidgetRightImageWidget();
}

void VyxTestViewer::ConnectWidgetPanning() {
  logDebug("Attach signals/slots of VYX Panning Widget.");
  vyx::ConnectPanning(ui->vyxLeftImageWidget, ui->vyxLeftPanningWidget);
  vyx::ConnectPanning(ui->vyxRightImageWidget, ui->vyxRightPanningWidget);
}

void VyxTestViewer::ConnectWidgetScaleButton() {
  logDebug("Attach signals/slots of VYX Scale Buttons Widget.");
  vyx::ConnectScaleButtons(ui->vyxLeftScaleButtonsWidget, ui->vyxLeftImageWidget);
  vyx::ConnectScaleButtons(ui->vyxRightScaleButtonsWidget, ui->vyxRightImageWidget);
}

void VyxTestViewer::ConnectWidgetLeftImageWidget() {
  logDebug("Attach signals/slots of VYX Left Image Widget.");
  VyxImageWidget* image = ui->vyxLeftImageWidget;
  image->set_logger(logger.get());
  vyx::ConnectStartupSignals(this, image);
  connect(ui->pushButtonPNG, SIGNAL(clicked()), this, SLOT(LoadTransparentPNG()));
  connect(ui->pushButtonDialogTest, SIGNAL(clicked()), this, SLOT(ShowModifiedDialog()));
  connect(ui->pushButtonRendering, SIGNAL(clicked()), this, SLOT(SwitchRendering()));
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (startup.timestamp) image->ActivateTimestampDisplay();
}

void VyxTestViewer::ConnectWidgetRightImageWidget() {
  logDebug("Attach signals/slots of VYX Right Image Widget.");
  VyxImageWidget* image = ui->vyxRightImageWidget;
  image->set_logger(logger.get());
  vyx::ConnectStartupSignals(this, image);
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (startup.timestamp) image->ActivateTimestampDisplay();
}

void VyxTestViewer::ConnectRemoteControl() {
  remote = vyx::ViewerRemoteControl::Start(this, {ui->vyxLeftImageWidget, ui->vyxRightImageWidget},
                                           startup.remote_control_uri, logger.get());
}

void VyxTestViewer::HandleArguments() { vyx::EmitStartupValues(this, startup); }

void VyxTestViewer::ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                                         const std::vector<std::string>& arguments) {
  if (remote) remote->HandOver(image_widget_name, command, arguments);
}

void VyxTestViewer::LastSegment() {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_INFO,
                                "VYX Test Viewer received last segment info =============================");
}

void VyxTestViewer::SwitchRendering() {
  if (inverted_renderer == nullptr) {
    inverted_renderer = new VyxRenderingPluginHUXInvers;
    ui->vyxLeftImageWidget->AddRenderingPlugins(inverted_renderer);
  }
  active_renderer = active_renderer == 0 ? VYX_RENDERING_PLUGIN_HUX_RESERVED_1 : 0;
  vyx::VyxLogger::writeToLogger(
      logger.get(), vyx::VyxLogger::VYX_INFO,
      QString("Switch to rendering plugin with ID: %1. Please reload image now.").arg(active_renderer).toStdString());
  ui->vyxLeftImageWidget->SetActiveRenderingPlugin(active_renderer);
}

void VyxTestViewer::LoadTransparentPNG() {
  // Qt does not expand "~": the home folder by its path.
  const QString file = QFileDialog::getOpenFileName(this, "Select overlay file", QDir::homePath(), "Overlay (*.png)");
  if (file.isEmpty()) return;
  ui->vyxLeftImageWidget->SetOverlayImageFile(file);
}

void VyxTestViewer::ShowModifiedDialog() {
  if (pick_object_dialog != nullptr) return;
  pick_object_dialog = new MyPickObjectDialog;
  pick_object_dialog->ExtendDialog();
  pick_object_dialog->show();
  connect(pick_object_dialog, SIGNAL(ParameterChanged(QString, QString, QVariant)), ui->vyxLeftImageWidget,
          SLOT(DialogParameterChanged(QString, QString, QVariant)));
  connect(ui->vyxLeftImageWidget, SIGNAL(SetChangedDialogParameter(QString, QVariant)), pick_object_dialog,
          SLOT(SetChangedParameter(QString, QVariant)));
}

void VyxTestViewer::closeEvent(QCloseEvent* event) {
  if (ui->vyxLeftImageWidget != nullptr) ui->vyxLeftImageWidget->CloseAllDialogs();
  if (ui->vyxRightImageWidget != nullptr) ui->vyxRightImageWidget->CloseAllDialogs();
  if (pick_object_dialog != nullptr) {
    pick_object_dialog->close();
    delete pick_object_dialog;
    pick_object_dialog = nullptr;
  }
  emit DetachStream();
  event->accept();
}
