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

VyxViewer::VyxViewer(QWidget* parent)
    : QMainWindow(parent),
      session("VyxStandardViewer", "VYXStandardViewer", "VYX Standard Viewer"),
      ui(std::make_unique<Ui_VyxViewerForm>()) {}

VyxViewer::~VyxViewer() {
  session.BeginShutdown();
  delete centralWidget();
  ui.reset();
  session.EndShutdown();
}

bool VyxViewer::Init(int argc, char** argv) {
  if (!session.Begin(argc, argv)) return false;
  ui->setupUi(this);
  RegisterMetaTypes();
  CreateDialogs();
  ConnectWidgets();
  return ConnectRemoteControl();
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

void VyxViewer::ConnectWidgets() {
  VyxImageWidget* image = ui->vyxImageWidget;

  session.Debug("Attach signals/slots of VYX Data Stream Widget.");
  connect(ui->vyxDataStreamWidget, SIGNAL(AttachDataStream(QString)), image, SLOT(AttachDataStream(QString)));
  connect(ui->vyxDataStreamWidget, SIGNAL(DetachDataStream(QString)), image, SLOT(DetachDataStream(QString)));
  connect(this, SIGNAL(SetDataStream(QString)), ui->vyxDataStreamWidget, SLOT(SetDataStream(QString)));
  connect(image, SIGNAL(CurrentConnectStatus(QString, ConnectionStatus)), ui->vyxDataStreamWidget,
          SLOT(CurrentStatus(QString, ConnectionStatus)));
  ui->vyxDataStreamWidget->set_logger(session.logger());

  session.Debug("Attach signals/slots of VYX Flip Rotate Widget.");
  connect(ui->vyxFlipRotateWidget, SIGNAL(RotateImage(int)), image, SLOT(RotateImage(int)));
  connect(ui->vyxFlipRotateWidget, SIGNAL(FlipImage(bool, bool)), image, SLOT(FlipImage(bool, bool)));
  connect(image, SIGNAL(UpdateFlipStatus(bool, bool)), ui->vyxFlipRotateWidget, SLOT(UpdateFlipStatus(bool, bool)));
  connect(image, SIGNAL(Swap()), ui->vyxFlipRotateWidget, SLOT(SwapFLipButtons()), Qt::QueuedConnection);

  session.Debug("Attach signals/slots of VYX Panning Widget.");
  vyx::ConnectPanning(image, ui->vyxPanningWidget);

  session.Debug("Attach signals/slots of VYX Magnification Widget.");
  connect(image, SIGNAL(MagnifiedImage(QImage)), ui->vyxMagnificationWidget, SLOT(MagnifiedImage(QImage)));
  connect(ui->vyxMagnificationWidget, SIGNAL(SetMagnificationFactor(QString)), image,
          SLOT(SetMagnificationFactor(QString)));

  session.Debug("Attach signals/slots of VYX Cube Navigation Widget.");
  connect(ui->vyxCubeNavigationWidget, SIGNAL(DecrementLayer(const int)), image, SLOT(DecrementLayer(const int)));
  connect(ui->vyxCubeNavigationWidget, SIGNAL(IncrementLayer(const int)), image, SLOT(IncrementLayer(const int)));
  connect(image, SIGNAL(CurrentLayer(const int, const int)), ui->vyxCubeNavigationWidget,
          SLOT(CurrentLayer(const int, const int)));

  session.Debug("Attach signals/slots of VYX Scale Buttons Widget.");
  vyx::ConnectScaleButtons(ui->vyxScaleButtonsWidget, image);

  session.Debug("Attach signals/slots of VYX Image Scale Widget.");
  connect(image, SIGNAL(ScaleFactorListChanged(QList<QString>)), ui->vyxImageScaleWidget,
          SLOT(NewScaleFactors(QList<QString>)));
  connect(ui->vyxImageScaleWidget, SIGNAL(SelectScale(QString)), image, SLOT(SelectNewScale(QString)));
  connect(image, SIGNAL(UpdateScaleFactor(QString)), ui->vyxImageScaleWidget, SLOT(UpdateScaleLabel(QString)));
  connect(image, SIGNAL(UpdateAutoScale(bool)), ui->vyxImageScaleWidget, SLOT(NewAutoScaleState(bool)));
  connect(ui->vyxImageScaleWidget, SIGNAL(SetAutoScale(bool)), image, SLOT(SetAutoScaleState(bool)));

  session.Debug("Attach signals/slots of VYX Cursor Info Widget.");
  connect(image, SIGNAL(CursorInfo(double, double, double, QString, QString)), ui->vyxCursorInfoWidget,
          SLOT(CursorInfo(double, double, double, QString, QString)));

  session.Debug("Attach signals/slots of VYX Cut Values Widget.");
  connect(image, SIGNAL(CurrentCutValues(double, double)), ui->vyxCutValuesWidget,
          SLOT(CurrentCutValues(double, double)), Qt::DirectConnection);
  connect(ui->vyxCutValuesWidget, SIGNAL(SetCutValues(double, double)), image, SLOT(SetCutValues(double, double)));
  connect(ui->vyxCutValuesWidget, SIGNAL(SetAutoCuts()), image, SLOT(SetAutoCuts()));
  connect(ui->vyxCutValuesWidget, SIGNAL(SetMinMaxCuts()), image, SLOT(SetMinMaxCuts()));

  session.Debug("Attach signals/slots of VYX Colourmap Widget.");
  connect(image, SIGNAL(SetCurrentColourmap(QVector<QRgb>)), ui->vyxColourmapWidget,
          SLOT(SetCurrentColourmap(QVector<QRgb>)));
  connect(image, SIGNAL(UpdateColourbarAxis(double, double, int)), ui->vyxColourmapWidget,
          SLOT(UpdateColourbarAxis(double, double, int)));

  session.Debug("Attach signals/slots of VYX Image Widget.");
  image->set_logger(session.logger());
  vyx::ConnectStartupSignals(this, image);
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (session.startup().timestamp) image->ActivateTimestampDisplay();
}

bool VyxViewer::ConnectRemoteControl() {
  return session.Connect(this, {ui->vyxImageWidget}, [this] { HandleArguments(); });
}

void VyxViewer::HandleArguments() { vyx::EmitStartupValues(this, session.startup()); }

void VyxViewer::ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                                     const std::vector<std::string>& arguments) {
  if (session.remote_control() != nullptr) session.remote_control()->HandOver(image_widget_name, command, arguments);
}

void VyxViewer::LastSegment() {
  session.Info("VYX Standard Viewer received last segment info =============================");
}

void VyxViewer::closeEvent(QCloseEvent* event) {
  if (ui->vyxImageWidget != nullptr && centralWidget() != nullptr) ui->vyxImageWidget->CloseAllDialogs();
  emit DetachStream();
  event->accept();
}
