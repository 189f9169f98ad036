/*
 * The standard viewer's main window: it joins a session, the form and the dialogs, with the image
 * widget as the hub. Init does the real start-up in a fixed order: session, form, meta types,
 * dialogs, connections, remote control. Startup values are applied later by a timer of the
 * session, once the event loop runs. The destructor takes things down so that the widgets go while
 * the logger they were given still exists.
 */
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

// Builds no widget yet; until Init has run setupUi, the pointers in ui are null.
VyxViewer::VyxViewer(QWidget* parent)
    : QMainWindow(parent),
      session("VyxStandardViewer", "VYXStandardViewer", "VYX Standard Viewer"),
      ui(std::make_unique<Ui_VyxViewerForm>()) {}

// Left to the base class, the widgets would be destroyed after the session member and its logger.
// Deleting the central widget here avoids that; after an early stop it is null and the delete does
// nothing. The pointers in ui dangle from then on, so ui goes next.
VyxViewer::~VyxViewer() {
  session.BeginShutdown();
  delete centralWidget();
  ui.reset();
  session.EndShutdown();
}

bool VyxViewer::Init(int argc, char** argv) { return Init(vyx::ParseViewerCommandline(argc, argv), argv[0]); }

// False means the program should not go on: either the command line asked to stop, before any
// widget was made, or the remote control server failed to start, after the whole window was built.
// Begin has to be first because the steps below use its logger.
bool VyxViewer::Init(const vyx::ViewerStartup& startup, const char* argv0) {
  if (!session.Begin(startup, argv0)) return false;
  ui->setupUi(this);
  RegisterMetaTypes();
  CreateDialogs();
  ConnectWidgets();
  return ConnectRemoteControl();
}

// Queued connections copy their arguments and look the types up by name, so the strings must match
// the spelling in the signal signatures, as in "QImage*const".
void VyxViewer::RegisterMetaTypes() {
  qRegisterMetaType<ConnectionStatus>("ConnectionStatus");
  qRegisterMetaType<QImage*>("QImage*const");
  qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
  qRegisterMetaType<QList<QString>>("QList<QString>");
}

// Needs the form, since the image widget receives the map. The dialogs are created once and the
// map is kept for the life of the window.
void VyxViewer::CreateDialogs() {
  dialogs = vyx::CreateViewerDialogs();
  ui->vyxImageWidget->InitializeDialogMap(dialogs);
}

// The control widgets are never joined to each other: each one talks to the image widget, which
// sends state back so that the controls show what is in effect. Only SetDataStream and the startup
// signals begin at the window itself.
void VyxViewer::ConnectWidgets() {
  VyxImageWidget* image = ui->vyxImageWidget;

  session.Debug("Attach signals/slots of VYX Data Stream Widget.");
  VyxDataStreamWidget* data_stream = ui->vyxDataStreamWidget;
  connect(data_stream, &VyxDataStreamWidget::AttachDataStream, image, &VyxImageWidget::AttachDataStream);
  connect(data_stream, &VyxDataStreamWidget::DetachDataStream, image, &VyxImageWidget::DetachDataStream);
  connect(this, &VyxViewer::SetDataStream, data_stream, &VyxDataStreamWidget::SetDataStream);
  // The way back: the stream widget learns the connection state from the image widget, which does
  // the attaching.
  connect(image, &VyxImageWidget::CurrentConnectStatus, data_stream, &VyxDataStreamWidget::CurrentStatus);
  data_stream->set_logger(session.logger());

  session.Debug("Attach signals/slots of VYX Flip Rotate Widget.");
  VyxFlipRotateWidget* flip_rotate = ui->vyxFlipRotateWidget;
  connect(flip_rotate, &VyxFlipRotateWidget::RotateImage, image, &VyxImageWidget::RotateImage);
  connect(flip_rotate, &VyxFlipRotateWidget::FlipImage, image, &VyxImageWidget::FlipImage);
  connect(image, &VyxImageWidget::UpdateFlipStatus, flip_rotate, &VyxFlipRotateWidget::UpdateFlipStatus);
  // Queued, so the buttons are swapped only after the image widget has finished the work during
  // which it emitted the signal.
  connect(image, &VyxImageWidget::Swap, flip_rotate, &VyxFlipRotateWidget::SwapFLipButtons, Qt::QueuedConnection);

  session.Debug("Attach signals/slots of VYX Panning Widget.");
  vyx::ConnectPanning(image, ui->vyxPanningWidget);

  session.Debug("Attach signals/slots of VYX Magnification Widget.");
  VyxMagnificationWidget* magnification = ui->vyxMagnificationWidget;
  connect(image, &VyxImageWidget::MagnifiedImage, magnification, &VyxMagnificationWidget::MagnifiedImage);
  connect(magnification, &VyxMagnificationWidget::SetMagnificationFactor, image,
          &VyxImageWidget::SetMagnificationFactor);

  session.Debug("Attach signals/slots of VYX Cube Navigation Widget.");
  VyxCubeNavigationWidget* cube_navigation = ui->vyxCubeNavigationWidget;
  connect(cube_navigation, &VyxCubeNavigationWidget::DecrementLayer, image, &VyxImageWidget::DecrementLayer);
  connect(cube_navigation, &VyxCubeNavigationWidget::IncrementLayer, image, &VyxImageWidget::IncrementLayer);
  connect(image, &VyxImageWidget::CurrentLayer, cube_navigation, &VyxCubeNavigationWidget::CurrentLayer);

  session.Debug("Attach signals/slots of VYX Scale Buttons Widget.");
  vyx::ConnectScaleButtons(ui->vyxScaleButtonsWidget, image);

  session.Debug("Attach signals/slots of VYX Image Scale Widget.");
  VyxImageScaleWidget* image_scale = ui->vyxImageScaleWidget;
  // Scale and auto-scale run both ways: a choice made here goes to the image, and a change made
  // elsewhere, for instance by the scale buttons, can come back through the update signals.
  connect(image, &VyxImageWidget::ScaleFactorListChanged, image_scale, &VyxImageScaleWidget::NewScaleFactors);
  connect(image_scale, &VyxImageScaleWidget::SelectScale, image, &VyxImageWidget::SelectNewScale);
  connect(image, &VyxImageWidget::UpdateScaleFactor, image_scale, &VyxImageScaleWidget::UpdateScaleLabel);
  connect(image, &VyxImageWidget::UpdateAutoScale, image_scale, &VyxImageScaleWidget::NewAutoScaleState);
  connect(image_scale, &VyxImageScaleWidget::SetAutoScale, image, &VyxImageWidget::SetAutoScaleState);

  session.Debug("Attach signals/slots of VYX Cursor Info Widget.");
  connect(image, &VyxImageWidget::CursorInfo, ui->vyxCursorInfoWidget, &VyxCursorInfoWidget::CursorInfo);

  session.Debug("Attach signals/slots of VYX Cut Values Widget.");
  VyxCutValuesWidget* cut_values = ui->vyxCutValuesWidget;
  // Direct, so the slot has run by the time the emit returns, in the emitting thread.
  connect(image, &VyxImageWidget::CurrentCutValues, cut_values, &VyxCutValuesWidget::CurrentCutValues,
          Qt::DirectConnection);
  connect(cut_values, &VyxCutValuesWidget::SetCutValues, image, &VyxImageWidget::SetCutValues);
  connect(cut_values, &VyxCutValuesWidget::SetAutoCuts, image, &VyxImageWidget::SetAutoCuts);
  connect(cut_values, &VyxCutValuesWidget::SetMinMaxCuts, image, &VyxImageWidget::SetMinMaxCuts);

  session.Debug("Attach signals/slots of VYX Colourmap Widget.");
  VyxColourmapWidget* colourmap = ui->vyxColourmapWidget;
  connect(image, &VyxImageWidget::SetCurrentColourmap, colourmap, &VyxColourmapWidget::SetCurrentColourmap);
  connect(image, &VyxImageWidget::UpdateColourbarColours, colourmap, &VyxColourmapWidget::UpdateColourbarColours);
  connect(image, &VyxImageWidget::UpdateColourbarAxis, colourmap, &VyxColourmapWidget::UpdateColourbarAxis);

  session.Debug("Attach signals/slots of VYX Image Widget.");
  // The logger belongs to the session; the widget just borrows it, which is why the destructor
  // deletes the widgets before EndShutdown.
  image->set_logger(session.logger());
  vyx::ConnectStartupSignals(this, image);
  // Captures this without a guard; it holds because the destructor deletes the image widget while
  // the window still exists.
  image->RegisterLastSegmentCallback([this] { LastSegment(); });
  if (session.startup().timestamp) image->ActivateTimestampDisplay();
}

bool VyxViewer::ConnectRemoteControl() {
  // The callback runs from the session's timer, and only if the command line gave startup values.
  return session.Connect(this, {ui->vyxImageWidget}, [this] { HandleArguments(); });
}

// Emits the values as signals of this window, so ConnectWidgets must have connected them before.
void VyxViewer::HandleArguments() { vyx::EmitStartupValues(this, session.startup()); }

// Takes the same path as a command from the server. Without a remote control, as when no URI was
// given, the command is dropped without a reply.
void VyxViewer::ProcessRemoteCommand(const std::string& image_widget_name, const std::string& command,
                                     const std::vector<std::string>& arguments) {
  if (session.remote_control() != nullptr) session.remote_control()->HandOver(image_widget_name, command, arguments);
}

void VyxViewer::LastSegment() {
  session.Info("VYX Standard Viewer received last segment info =============================");
}

void VyxViewer::closeEvent(QCloseEvent* event) {
  // The window can be closed after an Init that stopped early, when there is neither an image
  // widget nor a central widget.
  if (ui->vyxImageWidget != nullptr && centralWidget() != nullptr) ui->vyxImageWidget->CloseAllDialogs();
  // Emitted while the widgets are still alive, since closing comes before the destructor tears
  // them down.
  emit DetachStream();
  event->accept();
}
