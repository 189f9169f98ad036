// The image widget's drawing and interactive modes: overlay elements from the view's gestures,
// the analysis modes (statistic, slit, distance, reference line, pick, tabular, mark) and their
// results.
#include <QGraphicsScene>

#include <cmath>
#include <memory>

#include "Orientation.h"
#include "RemoteReply.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/imageStats.h"
#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace {

// Drawing keywords that make plain overlay elements.
bool isElementKeyword(const QString& mode) {
  // GestureFinished() and SceneClicked() ask this before they check for a picture, so plain
  // elements can be drawn and selected without an image.
  return mode == "line" || mode == "ellipse" || mode == "rectangle" || mode == "cross" || mode == "text";
}

// The dialog that goes with an analysis mode.
QString dialogOfMode(const QString& mode) {
  // A mode without a dialog, such as `mark`, gives an empty name, for which showModeDialog() finds
  // no dialog.
  if (mode == "statistic") return VYX_DIALOG_STATISTIC;
  if (mode == "slit") return VYX_DIALOG_SLIT;
  if (mode == "distance") return VYX_DIALOG_DISTANCE;
  if (mode == "refline") return VYX_DIALOG_REFERENCELINE;
  if (mode == "pick") return VYX_DIALOG_PICKOBJECT;
  if (mode == "tabular") return VYX_DIALOG_TABULARREGION;
  return QString();
}

}  // namespace

// Forgets the last gesture and click, so interactionResult() cannot report a selection made in an
// earlier mode. Marked points are cleared only on entering `mark`, which lets them outlive the end
// of that mode.
void VyxImageWidget::setDrawMode(const QString& mode) {
  interaction_mode = mode;
  view->GetDraw()->set_DrawMode(mode);
  gesture_done = false;
  clicked = false;
  if (mode == "mark") marked_points.clear();
}

void VyxImageWidget::deleteSelectedElements() {
  overlay->RemoveGraphicalElements("selected_item");
  redrawOverlay();
}

void VyxImageWidget::redrawOverlay() {
  overlay->SetCurrentScale(float(current_scale));
  overlay->RedrawOverlay(scene, QString());
}

// Keeps the fraction of the image position; callers that need a pixel index take the floor
// themselves.
QPointF VyxImageWidget::sceneToImage(const QPointF& scene_point) const {
  double x = 0.0;
  double y = 0.0;
  image_handling->ConvertCanvasToImage(scene_point.x(), scene_point.y(), &x, &y);
  return QPointF(x, y);
}

QRect VyxImageWidget::imageWindow(const QPointF& start, const QPointF& end) const {
  // The centres of the first and the last scene pixel under the rectangle, in image pixels.
  const QRectF drawn = QRectF(start, end).normalized();
  // Half a pixel is added to land on a centre: a left edge at 2.3 lies in scene pixel 2, whose
  // centre is 2.5.
  const QPointF first(std::floor(drawn.left()) + 0.5, std::floor(drawn.top()) + 0.5);
  // A right edge at 5.2 gives 5.5, the centre of pixel 5, while one at exactly 5.0 gives 4.5, so a
  // pixel that is merely touched stays out. The max() covers an empty rectangle: at 4.0 to 4.0 the
  // edge alone would give 3.5, before the first centre 4.5, and one pixel remains.
  const QPointF last(std::max(first.x(), std::ceil(drawn.right()) - 0.5),
                     std::max(first.y(), std::ceil(drawn.bottom()) - 0.5));
  const QPointF a = sceneToImage(first);
  const QPointF b = sceneToImage(last);
  // The conversion may reverse an axis, so the corners are sorted again. QRect built from two
  // points includes both, so right() and bottom() are the last pixels inside the window, as
  // statisticValues() passes them on.
  return QRect(QPoint(int(std::floor(std::min(a.x(), b.x()))), int(std::floor(std::min(a.y(), b.y())))),
               QPoint(int(std::floor(std::max(a.x(), b.x()))), int(std::floor(std::max(a.y(), b.y())))));
}

QStringList VyxImageWidget::interactiveDialogs() const {
  return {VYX_DIALOG_STATISTIC,     VYX_DIALOG_SLIT,          VYX_DIALOG_DISTANCE,      VYX_DIALOG_PICKOBJECT,
          VYX_DIALOG_TABULARREGION, VYX_DIALOG_REFERENCELINE, VYX_DIALOG_SCALEROTATECUT};
}

// ---- the view's signals ----

void VyxImageWidget::GestureFinished(QString mode, QPointF start, QPointF end) {
  // Plain elements are added to the overlay and stay there; they produce no values and leave the
  // stored gesture alone.
  if (isElementKeyword(mode)) {
    overlay->AddGraphicalElement(get_overlay_properties(), start.x(), start.y(), end.x(), end.y(), mode,
                                 view->GetDraw()->get_Text());
    redrawOverlay();
    return;
  }
  // A gesture that began in one mode and ends after a change to another is dropped, as its values
  // would belong to the wrong dialog.
  if (picture == nullptr || mode != interaction_mode) return;
  // Kept in scene coordinates so that interactionResult() can measure the same area again when the
  // selection is confirmed.
  gesture_start = start;
  gesture_end = end;
  gesture_done = true;
  const VyxGraphicalElementProperties properties = get_overlay_properties();
  VyxGraphicalOverlay* elements = overlay->GetGraphicalOverlay();
  if (mode == "statistic") {
    // Removing the previous rectangle first leaves a single one on show, the one the dialog's
    // values refer to. The other modes do the same with their own element type.
    elements->RemoveElementsOfType(VYX_OVERLAY_STAT_RECTANGLE);
    elements->AddGraphicalElement(
        new VyxGraphicalElementStatRectangle(properties, start.x(), start.y(), end.x(), end.y()));
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, statisticValues(start, end));
  } else if (mode == "slit") {
    elements->RemoveElementsOfType(VYX_OVERLAY_SLIT);
    // A drag may run in any direction, and the slit needs its centre and a positive size: from
    // (10, 8) to (4, 2) gives centre (7, 5) and 6 by 6.
    const QRectF box = QRectF(start, end).normalized();
    elements->AddGraphicalElement(
        new VyxGraphicalElementSlit(properties, box.center().x(), box.center().y(), box.width(), box.height()));
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_SLIT_VALUES, slitValues(start, end));
  } else if (mode == "distance" || mode == "refline") {
    // Distance and reference line share one element type, so drawing either removes the other's
    // line.
    elements->RemoveElementsOfType(VYX_OVERLAY_REF_LINE);
    elements->AddGraphicalElement(new VyxGraphicalElementRefLine(properties, start.x(), start.y(), end.x(), end.y()));
    if (mode == "distance") {
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_DISTANCE_VALUES, distanceValues(start, end));
    } else {
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES, profileValues(start, end));
    }
  }
  redrawOverlay();
  showModeDialog();
}

void VyxImageWidget::showModeDialog() {
  VyxDialog* dialog = dialogs.value(dialogOfMode(interaction_mode));
  // A dialog that is already visible is not raised again, so repeated gestures do not keep pushing
  // it to the front. A mode without an adopted dialog yields null and shows nothing.
  if (dialog != nullptr && !dialog->isVisible()) {
    dialog->show();
    dialog->raise();
  }
}

void VyxImageWidget::SceneClicked(QPointF point) {
  if (interaction_mode.isEmpty() || isElementKeyword(interaction_mode)) {
    // The view's own press handling may have selected the element already; a click selects the
    // element under it alone, a click beside every element selects none.
    scene->clearSelection();
    overlay->SelectGraphicalElements(point.x(), point.y(), view);
    return;
  }
  if (picture == nullptr) return;
  if (interaction_mode == "mark") {
    // Marked points are stored in image pixels, so a later change of scale does not alter them.
    // The cross drawn for each is 6 scene units wide, centred on the click.
    marked_points.append(sceneToImage(point));
    overlay->AddGraphicalElement(get_overlay_properties(), point.x() - 3, point.y() - 3, point.x() + 3, point.y() + 3,
                                 "cross", QString());
    redrawOverlay();
  } else if (interaction_mode == "pick" || interaction_mode == "tabular") {
    // The click itself is kept, not its values; interactionResult() computes them again on
    // confirmation.
    clicked_point = point;
    clicked = true;
    if (interaction_mode == "pick") {
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, pickValues(point));
      showModeDialog();
    } else {
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_TABULAR_REGION_DATA, tabularValues(point));
      // The same rounding as in tabularValues(), so column, row and size describe the very block
      // that was just sent.
      const QPointF pixel = sceneToImage(point);
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA,
                                     QVariantList{std::floor(pixel.x()), std::floor(pixel.y()), double(tabular_size)});
    }
  }
}

// ---- results ----

QVariantList VyxImageWidget::statisticValues(const QPointF& start, const QPointF& end) const {
  // The window is inclusive on all four sides and forms the first four of the nine values
  // returned.
  const QRect window = imageWindow(start, end);
  std::unique_ptr<HuxStatistics> statistics(
      image_handling->GetStatisticsHuxImageWindow(window.left(), window.top(), window.right(), window.bottom()));
  // No statistics give an empty list, which interactionResult() reports as nothing selected.
  if (!statistics) return {};
  return {window.left(),       window.top(),         window.right(),      window.bottom(),    statistics->min_val,
          statistics->max_val, statistics->mean_val, statistics->rms_val, statistics->pix_num};
}

// Reads a square block of tabular_size by tabular_size pixels, row by row from the highest row
// down and each row from left to right. Size 5 at (20, 10) covers rows 12 to 8 and columns 18 to
// 22. An even size has no middle: size 4 covers rows 12 to 9 and columns 18 to 21.
QVariantList VyxImageWidget::tabularValues(const QPointF& point) const {
  const QPointF pixel = sceneToImage(point);
  const int x = int(std::floor(pixel.x()));
  const int y = int(std::floor(pixel.y()));
  const int half = tabular_size / 2;
  QVariantList values;
  for (int row = y + half; row > y + half - tabular_size; --row) {
    for (int column = x - half; column < x - half + tabular_size; ++column) {
      values.append(image_handling->ImagePixelFromImage(column, row));
    }
  }
  return values;
}

QVariantList VyxImageWidget::distanceValues(const QPointF& start, const QPointF& end) {
  const QPointF a = sceneToImage(start);
  const QPointF b = sceneToImage(end);
  double dx = 0.0;
  double dy = 0.0;
  const double pixels = image_handling->GetImagePixelDistance(a.x(), a.y(), b.x(), b.y(), &dx, &dy);
  // A negative value means that no angular distance is known, because the image has no scale in
  // degrees. interactionResult() relies on this and prints a dash instead.
  double degrees = -1.0;
  if (image_handling->GetPixelToDegreesScalingFactor() > 0.0) {
    double dx_degrees = 0.0;
    double dy_degrees = 0.0;
    degrees = image_handling->GetImagePixelDistanceDegrees(a.x(), a.y(), b.x(), b.y(), &dx_degrees, &dy_degrees);
  }
  return {dx, dy, pixels, degrees};
}

// Measures the object near the click. The position starts as the clicked pixel and both widths as
// -1 before GetObjectInformation() gets their addresses; if it finds nothing, the list is empty.
QVariantList VyxImageWidget::pickValues(const QPointF& point) {
  const QPointF pixel = sceneToImage(point);
  double angle = 0.0;
  double background = 0.0;
  double peak = 0.0;
  double fwhm_x = -1.0;
  double fwhm_y = -1.0;
  double x = pixel.x();
  double y = pixel.y();
  if (!image_handling->GetObjectInformation(pixel.x(), pixel.y(), pick_size, &angle, &background, &peak, &fwhm_x,
                                            &fwhm_y, &x, &y)) {
    return {};
  }
  // This order differs from the argument order of the call above, and the angle is left out.
  return {x, y, fwhm_x, fwhm_y, background, peak};
}

QVariantList VyxImageWidget::slitValues(const QPointF& start, const QPointF& end) const {
  // Only the centre is converted to image pixels; width and height stay as drawn in the scene.
  const QRectF box = QRectF(start, end).normalized();
  const QPointF centre = sceneToImage(box.center());
  return {centre.x(), centre.y(), box.width(), box.height(), double(get_overlay_properties().rotation_deg)};
}

QVariantList VyxImageWidget::profileValues(const QPointF& start, const QPointF& end) const {
  const QPointF a = sceneToImage(start);
  const QPointF b = sceneToImage(end);
  // About one sample per image pixel along the line, both ends included: from (0, 0) to (3, 4) the
  // length is 5, which gives 5 steps and 6 values. The minimum of 1 prevents a division by zero
  // for a line without length, which yields the same pixel twice.
  const int steps = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()))));
  QVariantList values;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    values.append(image_handling->ImagePixelFromImage(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())));
  }
  return values;
}

std::string VyxImageWidget::interactionResult() {
  using vyx_widgets::JoinNumbers;
  const std::string nothing = "ERROR: Nothing selected";
  // The answer depends on the pending command's word, not on the current mode. Unlike the
  // measurements, an empty list of points is a valid answer here.
  if (pending_word == "select_points") {
    std::string points;
    for (const QPointF& point : marked_points) {
      if (!points.empty()) points += ";";
      points += JoinNumbers({point.x(), point.y()});
    }
    return points.empty() ? "OK" : "OK: " + points;
  }
  if (pending_word == "scale_rotate_cut") {
    // The turn is reported in degrees, so 3 quarters read as 270, followed by the two mirror flags
    // and the cut levels now in force.
    return "OK: scale " + current_scale_label.toStdString() + " rotation " +
           std::to_string(90 * orientation->Quarters()) + " flip " + (orientation->Horizontal() ? "1" : "0") + " " +
           (orientation->Vertical() ? "1" : "0") + " cuts " +
           JoinNumbers({image_handling->get_CutLevelMin(), image_handling->get_CutLevelMax()});
  }
  QVariantList values;
  // Values are measured anew from the stored gesture or click, so they reflect the image as it is
  // now, not as it was when the dialog was filled.
  if (pending_word == "statistics" && gesture_done) values = statisticValues(gesture_start, gesture_end);
  if (pending_word == "slit" && gesture_done) values = slitValues(gesture_start, gesture_end);
  if (pending_word == "pick" && clicked) values = pickValues(clicked_point);
  if (pending_word == "distance" && gesture_done) {
    values = distanceValues(gesture_start, gesture_end);
    // The fourth value is negative when degrees are unknown; a dash takes its place so that the
    // answer keeps four fields.
    if (values.size() == 4 && values.at(3).toDouble() < 0.0) {
      return "OK: " + JoinNumbers({values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble()}) + " -";
    }
  }
  if (pending_word == "tabular" && clicked) {
    // Puts column, row and size in front of the pixels, so the reader knows where the block lies
    // and how to split it into rows.
    const QPointF pixel = sceneToImage(clicked_point);
    values =
        QVariantList{std::floor(pixel.x()), std::floor(pixel.y()), double(tabular_size)} + tabularValues(clicked_point);
  }
  // Covers a selection not yet made, a measurement that failed and a word that none of the lines
  // above knows.
  if (values.isEmpty()) return nothing;
  std::vector<double> numbers;
  for (const QVariant& value : values) numbers.push_back(value.toDouble());
  return "OK: " + JoinNumbers(numbers);
}

void VyxImageWidget::confirmInteraction() {
  // A non-zero generation means that a command is waiting for this selection. It gets its answer
  // and the method returns; without one, confirming just leaves the interactive mode.
  if (pending_generation != 0) {
    completePendingCommand(pending_generation, interactionResult());
    return;
  }
  if (!interaction_mode.isEmpty()) setDrawMode(QString());
}

// Counterpart of confirmInteraction(): a waiting command is answered too, with an error, so that
// it does not stay pending.
void VyxImageWidget::cancelInteraction() {
  if (pending_generation != 0) {
    completePendingCommand(pending_generation, "ERROR: cancelled");
    return;
  }
  if (!interaction_mode.isEmpty()) setDrawMode(QString());
}
