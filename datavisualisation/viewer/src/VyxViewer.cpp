#include "vyx/VyxViewer.h"

#include <QCloseEvent>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRgb>
#include <QVector>

#include "Ui_VyxViewerForm.h"
#include "vyx/ViewerConnections.h"
#include "vyx/ViewerDialogs.h"
#include "vyx/ViewerRemoteControl.h"
#include "vyx/VyxLogger.h"
#include "vyx/initHux.h"
#include "vyx/widgets/vyxColourmapWidget.hpp"
#include "vyx/widgets/vyxCubeNavigationWidget.hpp"
#include "vyx/widgets/vyxCursorInfoWidget.hpp"
#include "vyx/widgets/vyxCutValuesWidget.hpp"
#include "vyx/widgets/vyxDataStreamWidget.hpp"
#include "vyx/widgets/vyxFlipRotateWidget.hpp"
#include "vyx/widgets/vyxImageScaleWidget.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"
#include "vyx/widgets/vyxMagnificationWidget.hpp"
#include "vyx/widgets/vyxPanningWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

VyxViewer::VyxViewer(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui_VyxViewerForm>()) {
  startup_values_timer.setSingleShot(true);
  startup_values_timer.setInterval(vyx::STARTUP_DELAY_MS);
  connect(&startup_values_timer, &QTimer::timeout, this, &VyxViewer::HandleArguments);
}

VyxViewer::~VyxViewer() {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_INFO, "VYX Standard Viewer was stopped.");
  if (remote) remote->StopHandOver();
  // The widgets, their dialogs and their streams go while the server, the image library and
  // the logger still exist: closing a dialog may still answer a remote command.
  delete centralWidget();
  ui.reset();
  remote.reset();
  EndHux();
  logger.reset();
}

bool VyxViewer::Init(int argc, char** argv) {
  startup = vyx::ViewerStartup();
  logger.reset();
  if (ParseCommandline(argc, argv)) return false;
  logger =
      vyx::StartViewerLogger("VyxStandardViewer", argv[0], "VYXStandardViewer", startup.debug, "VYX Standard Viewer");
  InitHux();
  ui->setupUi(this);
  RegisterMetaTypes();
  CreateDialogs();
  ConnectWidgets();
  ConnectRemoteControl();
  if (startup.hasStartupValues()) startup_values_timer.start();
  return true;
}

bool VyxViewer::ParseCommandline(int argc, char** argv) {
  startup = vyx::ParseViewerCommandline(argc, argv);
  return startup.stops();
}

void VyxViewer::RegisterMetaTypes() {
  qRegisterMetaType<ConnectionStatus>("ConnectionStatus");
  qRegisterMetaType<QImage*>("QImage*const");
  qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
  qRegisterMetaType<QList<QString>>("QList<QString>");
}

void VyxViewer::CreateDialogs() {
  dialogs = vyx::CreateViewerDialogs();
  ui->vyxImageWidget->InitializeDialogMap(dialogs);
}

void VyxViewer::logDebug(const char* text) {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_DEBUG, text);
}

void VyxViewer::ConnectWidgets() {
  VyxImageWidget* image = ui->vyxImageWidget;

  logDebug("Attach signals/slots of VYX Data Stream Widget.");
  connect(ui->vyxDataStreamWidget, SIGNAL(AttachDataStream(QString)), image, SLOT(AttachDataStream(QString)));
  connect(ui->vyxDataStreamWidget, SIGNAL(DetachDataStream(QString)), image, SLOT(DetachDataStream(QString)));
  connect(this, SIGNAL(SetDataStream(QString)), ui->vyxDataStreamWidget, SLOT(SetDataStream(QString)));
  connect(image, SIGNAL(CurrentConnectStatus(QString, ConnectionStatus)), ui->vyxDataStreamWidget,
          SLOT(CurrentStatus(QString, ConnectionStatus)));
  ui->vyxDataStreamWidget->set_logger(logger.get());

  logDebug("Attach signals/slots of VYX Flip Rotate Widget.");
  connect(ui->vyxFlipRotateWidget, SIGNAL(RotateImage(int)), image, SLOT(RotateImage(int)));
  connect(ui->vyxFlipRotateWidget, SIGNAL(FlipImage(bool, bool)), image, SLOT(FlipImage(bool, bool)));
  connect(image, SIGNAL(UpdateFlipStatus(bool, bool)), ui->vyxFlipRotateWidget, SLOT(UpdateFlipStatus(bool, bool)));
  connect(image, SIGNAL(Swap()), ui->vyxFlipRotateWidget, SLOT(SwapFLipButtons()), Qt::QueuedConnection);

  logDebug("Attach signals/slots of VYX Panning Widget.");
  vyx::ConnectPanning(image, ui->vyxPanningWidget);

  logDebug("Attach signals/slots of VYX Magnification Widget.");
  connect(image, SIGNAL(MagnifiedImage(QImage)), ui->vyxMagnificationWidget, SLOT(MagnifiedImage(QImage)));
  connect(ui->vyxMagnificationWidget, SIGNAL(SetMagnificationFactor(QString)), image,
          SLOT(SetMagnificationFactor(QString)));

  logDebug("Attach signals/slots of VYX Cube Navigation Widget.");
  connect(ui->vyxCubeNavigationWidget, SIGNAL(DecrementLayer(const int)), image, SLOT(DecrementLayer(const int)));
  connect(ui->vyxCubeNavigationWidget, SIGNAL(IncrementLayer(const int)), image, SLOT(IncrementLayer(const int)));
  connect(image, SIGNAL(CurrentLayer(const int, const int)), ui->vyxCubeNavigationWidget,
          SLOT(CurrentLayer(const int, const int)));

  logDebug("Attach signals/slots of VYX Scale Buttons Widget.");
  vyx::ConnectScaleButtons(ui->vyxScaleButtonsWidget, image);

  logDebug("Attach signals/slots of VYX Image Scale Widget.");
  connect(image, SIGNAL(ScaleFactorListChanged(QList<QString>)), ui->vyxImageScaleWidget,
          SLOT(NewScaleFactors(QList<QString>)));
  connect(ui->vyxImageScaleWidget, SIGNAL(SelectScale(QString)), image, SLOT(SelectNewScale(QString)));
  connect(image, SIGNAL(UpdateScaleFactor(QString)), ui->vyxImageScaleWidget, SLOT(UpdateScaleLabel(QString)));
  connect(image, SIGNAL(UpdateAutoScale(bool)), ui->vyxImageScaleWidget, SLOT(NewAutoScaleState(bool)));
  connect(ui->vyxImageScaleWidget, SIGNAL(SetAutoScale(bool)), image, SLOT(SetAutoScaleState(bool)));

  logDebug("Attach signals/slots of VYX Cursor Info Widget.");
  connect(image, SIGNAL(CursorInfo(double, double, double, QString, QString)), ui->vyxCursorInfoWidget,
          SLOT(CursorInfo(double, double, double, QString, QString)));

  logDebug("Attach signals/slots of VYX Cut Values Widget.");
  connect(image, SIGNAL(CurrentCutValues(double, double)), ui->vyxCutValuesWidget,
          SLOT(CurrentCutValues(double, double)), Qt::DirectConnection);
  connect(ui->vyxCutValuesWidget, SIGNAL(SetCutValues(double, double)), image, SLOT(SetCutValues(double, double)));
  connect(ui->vyxCutValuesWidget, SIGNAL(SetAutoCuts()), image, SLOT(SetAutoCuts()));
  connect(ui->vyxCutValuesWidget, SIGNAL(SetMinMaxCuts()), image, SLOT(SetMinMaxCuts()));

  logDebug("Attach signals/slots of VYX Colourmap Widget.");
  connect(image, SIGNAL(SetCurrentColourmap(QVector<QRgb>)), ui->vyxColourmapWidget,
          SLOT(SetCurrentColourmap(QVector<QRgb>)));
  connect(image, SIGNAL(UpdateColourbarAxis(double, double, int)), ui->vyxColourmapWidget,
          SLOT(UpdateColourbarAxis(double, double, int)));

  logDebug("Attach signals/slots of VYX Image Widget.");
  image->set_logger(logger.get());
  vyx::ConnectStartupSignals(this, image);
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (startup.timestamp) image->ActivateTimestampDisplay();
}

void VyxViewer::ConnectRemoteControl() {
  remote = vyx::ViewerRemoteControl::Start(this, {ui->vyxImageWidget}, startup.remote_control_uri, logger.get());
}

void VyxViewer::HandleArguments() { vyx::EmitStartupValues(this, startup); }

void VyxViewer::ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                                     const std::vector<std::string>& arguments) {
  if (remote) remote->HandOver(image_widget_name, command, arguments);
}

void VyxViewer::LastSegment() {
  vyx::VyxLogger::writeToLogger(logger.get(), vyx::VyxLogger::VYX_INFO,
                                "VYX Standard Viewer received last segment info =============================");
}

void VyxViewer::closeEvent(QCloseEvent* event) {
  if (ui->vyxImageWidget != nullptr && centralWidget() != nullptr) ui->vyxImageWidget->CloseAllDialogs();
  emit DetachStream();
  event->accept();
}
