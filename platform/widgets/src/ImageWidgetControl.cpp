// The image widget's controls: sources, scale, orientation, cut levels and cube planes.
#include <QGraphicsScene>

#include "LoadArgument.h"
#include "Orientation.h"
#include "ScaleFactors.h"
#include "vyx/ImageHandling.h"
#include "vyx/LoggableText.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

// ---- sources ----

void VyxImageWidget::setConnectionStatus(const QString& data_stream, ConnectionStatus status) {
  // The status is stored before anything is emitted, so a directly connected slot that asks the
  // widget already sees the new one. Dialogs get the stream name first and then the status that
  // belongs to it.
  connection_status = status;
  emit CurrentConnectStatus(data_stream, status);
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_NAME_DATA_STREAM, data_stream);
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATUS_DATA_STREAM, int(status));
}

// The old stream is given up before the new one is tried, so a failed attach leaves the widget
// with no stream at all. The failure is reported as detached under the requested name.
void VyxImageWidget::AttachDataStream(QString data_stream) {
  DetachStream();
  image_handling->AttachDataStream(data_stream.toStdString());
  if (!image_handling->get_AttachedToStream()) {
    logText(vyx::VyxLogger::VYX_ERROR, "VyxImageWidget: Could not attach to data stream '" + data_stream + "'");
    setConnectionStatus(data_stream, CONNECTION_DETACHED);
    return;
  }
  // Stream and file exclude each other: clearing the file here makes stepLayer() reprocess the
  // stream's image instead of reading a plane from an old file.
  current_stream = data_stream;
  current_file.clear();
  awaiting_first_image = true;
  setConnectionStatus(data_stream, CONNECTION_ATTACHED);
}

// Acts only when the name is that of the current stream, so a late request for an earlier stream
// does not cut off its successor.
void VyxImageWidget::DetachDataStream(QString data_stream) {
  if (current_stream.isEmpty() || data_stream != current_stream) return;
  DetachStream();
}

void VyxImageWidget::DetachStream() {
  if (current_stream.isEmpty()) return;
  // Copied because the status below needs the name after current_stream has been cleared.
  const QString detached = current_stream;
  image_handling->DetachDataStream(detached.toStdString());
  current_stream.clear();
  awaiting_first_image = false;
  setConnectionStatus(detached, CONNECTION_DETACHED);
}

// Logs the problem that loadFile() returns as text; a caller that needs the reason itself uses
// loadFile().
void VyxImageWidget::AttachDataFile(QString file) {
  const std::string problem = loadFile(file);
  if (!problem.empty()) {
    logText(vyx::VyxLogger::VYX_ERROR, QString::fromStdString("VyxImageWidget: " + vyx::LoggableText(problem)));
  }
}

// Returns an empty string on success and the problem otherwise. The stream is detached first, even
// if the argument then turns out to be unusable, while current_file and current_hdu change only
// after a successful load and so still name the previous file after a failure.
std::string VyxImageWidget::loadFile(const QString& file) {
  DetachStream();
  vyx_widgets::LoadArgument argument;
  const std::string problem = vyx_widgets::CheckLoadArgument(file.toStdString(), &argument);
  if (!problem.empty()) return problem;
  if (!image_handling->LoadFile(argument.path, argument.hdu)) {
    const std::string failure = image_handling->get_LoadFailure();
    return "ERROR: Could not load file '" + argument.path + "'" + (failure.empty() ? "" : ": " + failure);
  }
  current_file = QString::fromStdString(argument.path);
  current_hdu = argument.hdu;
  RenderNow();
  showLoadedTable();
  return std::string();
}

// ---- scale ----

void VyxImageWidget::applyScale(double value, const QString& label) {
  // Every scale change in this section ends here. The value is absolute, since setTransform()
  // replaces the old matrix: 2.0 after 0.5 shows the image at 2.0, not 1.0. The overlay is told
  // the scale before it is redrawn, so that it draws with the new one.
  current_scale = value;
  current_scale_label = label;
  view->setTransform(QTransform::fromScale(value, value));
  emit UpdateScaleFactor(label);
  emitViewChanged();
  overlay->SetCurrentScale(float(value));
  overlay->RedrawOverlay(scene, QString());
}

void VyxImageWidget::fitToView() {
  const QRectF whole = scene->sceneRect();
  // Without a scene there is nothing to fit, and scale and label stay as they are.
  if (whole.isEmpty()) return;
  view->fitInView(whole, Qt::KeepAspectRatio);
  // fitInView() only serves to find the factor. Because the aspect ratio is kept, the horizontal
  // entry m11 stands for both axes, and applyScale() then sets it again together with the label,
  // the signals and the overlay.
  const double value = view->transform().m11();
  applyScale(value, vyx_widgets::FittedScaleLabel(value));
}

void VyxImageWidget::setAutoScaleFlag(bool automatic) {
  // Compared before the assignment so that the signal goes out only on a real change, although the
  // scale methods clear the flag on each call.
  const bool changed = automatic != auto_scale;
  auto_scale = automatic;
  if (changed) emit UpdateAutoScale(automatic);
}

void VyxImageWidget::IncrementScale() {
  vyx_widgets::ScaleFactor next;
  // When Step() finds no further factor, the method leaves before touching the automatic flag, so
  // a step without effect does not end automatic scaling. DecrementScale() works the same way.
  if (!scale_factors->Step(current_scale, +1, &next)) return;
  setAutoScaleFlag(false);
  applyScale(next.value, next.label);
}

void VyxImageWidget::DecrementScale() {
  vyx_widgets::ScaleFactor next;
  if (!scale_factors->Step(current_scale, -1, &next)) return;
  setAutoScaleFlag(false);
  applyScale(next.value, next.label);
}

// Only the sign and size of steps count; the position is not used. With -3, DecrementScale() runs
// three times, and 0 does nothing.
void VyxImageWidget::WheelZoom(int steps, QPointF) {
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) {
      IncrementScale();
    } else {
      DecrementScale();
    }
  }
}

void VyxImageWidget::SetToDefaultScale() { SelectNewScale(default_scale); }

void VyxImageWidget::SelectNewScale(QString scale) {
  // The word is matched in lower case only, after trimming. It fits once and turns automatic
  // scaling off; any other text has to parse as a factor.
  if (scale.trimmed() == "fit") {
    setAutoScaleFlag(false);
    fitToView();
    return;
  }
  vyx_widgets::ScaleFactor factor;
  // Checked before any state changes, so an invalid text costs a warning and leaves both the scale
  // and the automatic flag alone.
  if (!vyx_widgets::ParseScaleFactor(scale, &factor)) {
    logText(vyx::VyxLogger::VYX_WARN, QString::fromStdString("VyxImageWidget: Invalid scale factor '" +
                                                             vyx::LoggableText(scale.toStdString()) + "'"));
    return;
  }
  setAutoScaleFlag(false);
  applyScale(factor.value, factor.label);
}

void VyxImageWidget::SetImageScale(const QString scale) { SelectNewScale(scale); }

void VyxImageWidget::SetAutoScaleState(bool automatic) { set_AutoScale(automatic); }

void VyxImageWidget::UpdatePosition(double x, double y) {
  view->centerOn(x, y);
  emitViewChanged();
}

// ---- orientation ----

void VyxImageWidget::applyOrientation() {
  // The orientation object holds the state, and this passes it on. All three flags are set before
  // the single ReprocessImage(), so no half-turned image is computed or shown.
  const vyx_widgets::FacadeFlags flags = orientation->Flags();
  image_handling->set_RotateFlag(flags.rotate);
  image_handling->set_FlipXFlag(flags.flip_x);
  image_handling->set_FlipYFlag(flags.flip_y);
  image_handling->ReprocessImage();
  RenderNow();
  emit UpdateFlipStatus(orientation->Horizontal(), orientation->Vertical());
}

void VyxImageWidget::RotateImage(int angle) {
  // An angle that Turn() refuses is logged, and the image is not reprocessed.
  if (!orientation->Turn(angle)) {
    logText(vyx::VyxLogger::VYX_WARN, QString("VyxImageWidget: Cannot turn by %1 degrees").arg(angle));
    return;
  }
  applyOrientation();
  // An odd number of quarter turns exchanges width and height. The test is against 0 because the
  // remainder can be negative: -90 gives -1 and must emit as 90 does, while 180 gives 0 and does
  // not.
  if ((angle / 90) % 2 != 0) emit Swap();
}

void VyxImageWidget::FlipImage(bool horizontal, bool vertical) {
  orientation->SetMirrors(horizontal, vertical);
  applyOrientation();
}

// ---- cut levels ----

void VyxImageWidget::SetCutValues(double low, double high) {
  image_handling->ApplyCutLevelsManual(low, high);
  RenderNow();
}

void VyxImageWidget::SetAutoCuts() {
  image_handling->ApplyCutLevelsAuto();
  RenderNow();
}

void VyxImageWidget::SetMinMaxCuts() {
  image_handling->ApplyCutLevelsMinMax();
  RenderNow();
}

// ---- cube planes ----

void VyxImageWidget::stepLayer(int delta) {
  const int planes = image_handling->get_NumberPlanes();
  // A single image has no other plane to go to.
  if (planes <= 1) return;
  const int current = image_handling->get_CurrentPlane();
  // Planes count from 0, so the target is held between 0 and planes - 1: with 5 planes, plane 3
  // and a step of +4, min(4, 7) gives 4. At either end the result equals the current plane, and
  // the image is not loaded again.
  const int plane = std::max(0, std::min(planes - 1, current + delta));
  if (plane == current) return;
  image_handling->set_CurrentPlane(plane);
  // For a file the chosen plane is read again from the path and HDU kept by loadFile(); for a
  // stream the image at hand is reprocessed with the new plane number.
  if (!current_file.isEmpty()) {
    image_handling->LoadFilePlane(current_file.toStdString(), current_hdu, plane);
  } else {
    image_handling->ReprocessImage();
  }
  RenderNow();
}

// The method decides the direction, not the sign of the argument: DecrementLayer(-2) also goes two
// planes back.
void VyxImageWidget::DecrementLayer(const int step) { stepLayer(-std::abs(step)); }

void VyxImageWidget::IncrementLayer(const int step) { stepLayer(std::abs(step)); }
