// The image widget's drawing and interactive modes: overlay elements from the view's gestures,
// the analysis modes (statistic, slit, distance, reference line, pick, tabular, mark) and their
// results.
#include <QGraphicsScene>

#include <cmath>
#include <memory>

#include "ElementAngles.h"
#include "ImageWidgetState.h"
#include "InteractionMode.h"
#include "Orientation.h"
#include "dialogs/DialogParts.h"
#include "dialogs/DialogPayloads.h"
#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxOverlayRendering.hpp"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

using vyx_widgets::InteractionMode;

// Switches both the widget and the view's drawing state to the mode and announces it, then clears
// that mode's own earlier result. The clearing also happens when the mode is set again, so
// restarting Statistic drops the last window.
void VyxImageWidget::setDrawMode(InteractionMode mode) {
  const InteractionMode previous = d->interaction_mode;
  d->interaction_mode = mode;
  d->view->GetDraw()->set_DrawMode(vyx_widgets::ModeName(mode));
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_DRAW_MODE, vyx_widgets::ModeName(mode));
  // The stored click belongs to the mode that is left; a tabular result counts only after a new
  // click.
  d->clicked = false;
  // A mode starts without the mark it placed last; the marks of other modes stay.
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  if (mode == InteractionMode::Statistic) {
    d->statistic_window.reset();
    elements->RemoveElementsOfType(VYX_OVERLAY_STAT_RECTANGLE);
    // The empty map tells listeners that the values shown so far no longer hold.
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, QVariantMap());
  } else if (mode == InteractionMode::Slit) {
    removeSlit();
  } else if (mode == InteractionMode::Distance || mode == InteractionMode::RefLine) {
    // Distance and RefLine share one measured line and one overlay type, so starting either
    // removes the line the other placed.
    d->measured_line.reset();
    elements->RemoveElementsOfType(VYX_OVERLAY_REF_LINE);
  } else if (mode == InteractionMode::Mark) {
    d->marked_points.clear();
    // Crosses go by id and not by type, so a cross that was not placed as a mark stays. The ids
    // must be used before the list is cleared.
    for (const QString& id : d->mark_crosses) removeElement(id);
    d->mark_crosses.clear();
  }
  redrawOverlay();
  const bool picking = mode == InteractionMode::Pick;
  // Sent only when picking starts or ends: Pick to Slit sends false, Slit to Mark sends nothing,
  // and Pick to Pick sends nothing though the results below are still cleared.
  if ((previous == InteractionMode::Pick) != picking) {
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_ACTIVATED, picking);
  }
  if (picking) {
    // A new pick starts without a result.
    d->picks.clear();
    // The samples go together with their mean; otherwise the first new pick would be averaged with
    // picks of the earlier session.
    d->pick_result.clear();
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, QVariant());
  }
}

void VyxImageWidget::removeSlit() {
  // The stored slit is cleared along with its element, as placeMarks and interactionResult both
  // read it.
  d->placed_slit.clear();
  d->overlay->GetGraphicalOverlay()->RemoveElementsOfType(VYX_OVERLAY_SLIT);
  redrawOverlay();
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_SLIT_VALUES, QVariantMap());
}

// Draws the marks again from their stored image coordinates, so that they lie over the same pixels
// after the mapping between image and scene has changed. Nothing is measured again and no result
// is sent.
void VyxImageWidget::placeMarks() {
  // A mark whose element was deleted stays gone.
  auto shown = [this](VyxOverlayType kind) {
    for (VyxGraphicalElement* element : *d->overlay->GetGraphicalOverlay()->GetListOfGraphicalElements()) {
      if (element->GetType() == kind) return true;
    }
    return false;
  };
  // Their pixels stay: their results do too.
  if (d->statistic_window && shown(VYX_OVERLAY_STAT_RECTANGLE)) drawStatisticBox(*d->statistic_window, QRectF());
  // The stored map goes to drawSlitBox and not to placeSlit, which would send the values again.
  if (!d->placed_slit.isEmpty() && shown(VYX_OVERLAY_SLIT)) drawSlitBox(d->placed_slit);
  if (d->measured_line && shown(VYX_OVERLAY_REF_LINE)) {
    // The line is kept in image coordinates, so both ends are mapped with the current scale and
    // orientation.
    drawLineElement(imageToScene(d->measured_line->p1()), imageToScene(d->measured_line->p2()));
  }
  // Entry i of mark_crosses is the id of the cross for entry i of marked_points. A new cross has a
  // new id, which must replace the old one; when removeElement finds no cross, the point stays but
  // nothing is drawn.
  for (int i = 0; i < d->mark_crosses.size() && i < d->marked_points.size(); ++i) {
    if (removeElement(d->mark_crosses[i])) d->mark_crosses[i] = drawMarkCross(d->marked_points[i]);
  }
  redrawOverlay();
}

// Draws a cross for a point in image coordinates and returns its id, by which removeElement finds
// it later. The caller redraws the overlay.
QString VyxImageWidget::drawMarkCross(const QPointF& image_point) {
  // Centred on the point (scene units, whole ones), arms of 3.
  const QPointF point = imageToScene(image_point);
  d->overlay->AddGraphicalElement(get_overlay_properties(), point.x(), point.y(), point.x() + 3, point.y(), "cross",
                                  QString());
  // The overlay creates the element itself, so its id is read from the end of the list, where the
  // newest element is expected. An empty list gives an empty id.
  const QList<VyxGraphicalElement*>* elements = d->overlay->GetGraphicalOverlay()->GetListOfGraphicalElements();
  return elements->isEmpty() ? QString() : elements->last()->toolTip();
}

// Removes the first element whose tool tip equals the id, and tells whether there was one. The
// tool tip serves as the element's identity here.
bool VyxImageWidget::removeElement(const QString& id) {
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  for (VyxGraphicalElement* element : *elements->GetListOfGraphicalElements()) {
    if (element->toolTip() != id) continue;
    elements->RemoveGraphicalElement(element);
    // Leaves at once, because the loop runs over the same list that the removal shortens.
    return true;
  }
  return false;
}

// Drops the marks and results of the analysis modes but leaves the current mode running. The
// stored state is emptied before the signals go out, so a listener that asks for values meanwhile
// gets none.
void VyxImageWidget::clearMarks() {
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  for (VyxOverlayType kind : {VYX_OVERLAY_STAT_RECTANGLE, VYX_OVERLAY_SLIT, VYX_OVERLAY_REF_LINE}) {
    elements->RemoveElementsOfType(kind);
  }
  // removeElement needs the ids, so this runs before the list is cleared.
  for (const QString& id : d->mark_crosses) removeElement(id);
  d->mark_crosses.clear();
  d->marked_points.clear();
  d->statistic_window.reset();
  d->placed_slit.clear();
  d->measured_line.reset();
  d->clicked = false;
  d->picks.clear();
  d->pick_result.clear();
  redrawOverlay();
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, QVariantMap());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_SLIT_VALUES, QVariantMap());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_DISTANCE_VALUES, QVariantMap());
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, QVariant());
}

void VyxImageWidget::deleteSelectedElements() {
  // Only the drawn elements go. The stored windows, lines and points stay, which is why placeMarks
  // checks that an element still exists before drawing it again.
  d->overlay->RemoveGraphicalElements("selected_item");
  redrawOverlay();
}

// Ends each change of the overlay: the element functions only edit the list, and the scene shows
// the edit after this call.
void VyxImageWidget::redrawOverlay() {
  // The scale is handed over first, since the redraw that follows works with it.
  d->overlay->SetCurrentScale(float(d->current_scale));
  d->overlay->RedrawOverlay(d->scene, QString());
  // Elements drawn up or left have rectangles of negative height or width, for which the scene
  // schedules no repaint of their own.
  d->view->viewport()->update();
  // The graphics control lists the elements as they are now.
  VyxDialog* control = d->dialogs.value(VYX_DIALOG_GRAPHICSCONTROL);
  // The state is gathered only for a visible control; a hidden one gets nothing from here.
  if (control != nullptr && control->isVisible()) {
    Private::DialogState state;
    visibilityState(state);
    for (const auto& parameter : state) emit SetChangedDialogParameter(parameter.first, parameter.second);
  }
}

// Maps a scene point to image coordinates without rounding; imageToScene goes the other way.
// Callers that need a whole pixel use cellPixel or pixelAt.
QPointF VyxImageWidget::sceneToImage(const QPointF& scene_point) const {
  double x = 0.0;
  double y = 0.0;
  d->image_handling->ConvertCanvasToImage(scene_point.x(), scene_point.y(), &x, &y);
  return QPointF(x, y);
}

QPointF VyxImageWidget::imageToScene(const QPointF& image_point) const {
  double x = 0.0;
  double y = 0.0;
  d->image_handling->ConvertImageToCanvas(image_point.x(), image_point.y(), &x, &y);
  return QPointF(x, y);
}

// Gives the image pixel under a scene pixel named by its lower whole coordinates. The centre is
// mapped, not the corner, because a corner can lie on the border of two image pixels, and on a
// flipped axis floor would then take the neighbour. With pixels shown at twice their size from a
// common origin, cell 3 has its centre at 3.5, maps to 1.75 and gives pixel 1.
QPointF VyxImageWidget::cellPixel(const QPointF& cell) const {
  const QPointF centre = sceneToImage(cell + QPointF(0.5, 0.5));
  return QPointF(std::floor(centre.x()), std::floor(centre.y()));
}

// A whole coordinate counts to the cell before it: 4.2 gives ceil 5 and cell 4, while 4.0 gives
// cell 3. Plain floor would give 4 for both.
QPointF VyxImageWidget::pixelAt(const QPointF& scene_point) const {
  return cellPixel(QPointF(std::ceil(scene_point.x()) - 1, std::ceil(scene_point.y()) - 1));
}

// Turns a rectangle in the scene into the window of image pixels it covers, with both corners
// included. The drag may run in any direction.
QRect VyxImageWidget::imageWindow(const QPointF& start, const QPointF& end) const {
  // The first and the last scene pixel under the rectangle, in image pixels.
  const QRectF drawn = QRectF(start, end).normalized();
  const QPointF first(std::floor(drawn.left()), std::floor(drawn.top()));
  const QPointF a = cellPixel(first);
  // The right and bottom edges are exclusive: a box from 2 to 6 covers cells 2 to 5, as ceil(6) -
  // 1 is 5. A box without extent at 2 would end at cell 1, so max keeps it at cell 2 and the
  // window holds at least one pixel.
  const QPointF b = cellPixel(
      QPointF(std::max(first.x(), std::ceil(drawn.right()) - 1), std::max(first.y(), std::ceil(drawn.bottom()) - 1)));
  // A flip or turn can swap the corners in image terms, so each side is taken anew by min and max.
  // QRect built from two points includes both of them.
  return QRect(QPoint(int(std::min(a.x(), b.x())), int(std::min(a.y(), b.y()))),
               QPoint(int(std::max(a.x(), b.x())), int(std::max(a.y(), b.y()))));
}

// Lets a dialog change the mode unless a remote command is waiting in its own mode. The dialog
// that belongs to the command may still change it.
void VyxImageWidget::requestDrawMode(const QString& requester, InteractionMode mode) {
  // A command that waits in mode None, as scale_rotate_cut does, holds nothing, so other dialogs
  // may start their modes meanwhile. A command without a dialog has an empty pending_dialog, so a
  // requester with a name is refused.
  const bool held =
      d->pending_generation != 0 && requester != d->pending_dialog && d->interaction_mode != InteractionMode::None;
  if (!held) {
    setDrawMode(mode);
    return;
  }
  logText(vyx::VyxLogger::VYX_WARN, "VyxImageWidget: The remote command '" + QString::fromStdString(d->pending_word) +
                                        "' waits in its mode; " + requester + " cannot change it");
  // The requester shows the mode that stays.
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_DRAW_MODE, vyx_widgets::ModeName(d->interaction_mode));
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_ACTIVATED, d->interaction_mode == InteractionMode::Pick);
}

// ---- the view's signals ----

VyxImageWidget::Private::ModeHandlers VyxImageWidget::Private::HandlersOf(InteractionMode mode) {
  using Widget = VyxImageWidget;
  // Each row gives the click handler first and the drag handler second; nullptr means that the
  // mode ignores this gesture.
  static const std::pair<InteractionMode, ModeHandlers> table[] = {
      {InteractionMode::Statistic,
       {nullptr, [](Widget& w, QPointF start,
                    QPointF end) { w.placeStatistic(w.imageWindow(start, end), QRectF(start, end)); }}},
      {InteractionMode::Slit,
       {nullptr,
        [](Widget& w, QPointF start, QPointF end) {
          // Both ends are mapped to image coordinates, so the slit is kept in image pixels. A drag
          // from (10, 20) to (30, 26) gives centre (20, 23), width 20 and height 6, in either
          // direction.
          const QPointF a = w.sceneToImage(start);
          const QPointF b = w.sceneToImage(end);
          // The drawn angle is turned into the image's sense by a factor of 1 or -1. drawSlitBox
          // applies the same factor again, which brings the drawn angle back.
          w.placeSlit(
              {{"x", (a.x() + b.x()) / 2.0},
               {"y", (a.y() + b.y()) / 2.0},
               {"width", std::abs(b.x() - a.x())},
               {"height", std::abs(b.y() - a.y())},
               {"angle", w.screenTurnSense() * vyx_widgets::ShownAngle(w.get_overlay_properties().rotation_deg)}});
        }}},
      {InteractionMode::Distance,
       {nullptr, [](Widget& w, QPointF start, QPointF end) { w.placeLine(InteractionMode::Distance, start, end); }}},
      {InteractionMode::RefLine,
       {nullptr, [](Widget& w, QPointF start, QPointF end) { w.placeLine(InteractionMode::RefLine, start, end); }}},
      {InteractionMode::Pick,
       {[](Widget& w, QPointF point) {
          // The click is kept with its flag, since a point alone cannot tell whether there was a
          // click.
          w.d->clicked_point = point;
          w.d->clicked = true;
          w.pickAt(point);
          w.showModeDialog();
        },
        nullptr}},
      {InteractionMode::Tabular,
       {[](Widget& w, QPointF point) {
          // interactionResult computes the region again from this point when the user confirms, so
          // the click is kept and not the region.
          w.d->clicked_point = point;
          w.d->clicked = true;
          const QVariantMap region = w.tabularRegion(point);
          emit w.SetChangedDialogParameter(VYX_DIALOG_PARAM_TABULAR_REGION_DATA, region);
          emit w.SetChangedDialogParameter(VYX_DIALOG_PARAM_TABULAR_REGION_ROWCOLDATA,
                                           QVariantList{region.value("x"), region.value("y"), region.value("n")});
        },
        nullptr}},
      {InteractionMode::Mark,
       {[](Widget& w, QPointF point) {
          // The point is added before its cross, which is drawn from the stored point. Both lists
          // grow by one per click, so their indexes stay matched.
          w.d->marked_points.append(w.sceneToImage(point));
          w.d->mark_crosses.append(w.drawMarkCross(w.d->marked_points.last()));
          w.redrawOverlay();
        },
        nullptr}},
  };
  for (const auto& [entry_mode, handlers] : table) {
    if (entry_mode == mode) return handlers;
  }
  // A mode without a row, such as None, gets two empty handlers; callers test a handler before
  // calling it.
  return {};
}

// Handles a finished drag in the view. Drawing modes add an element of the mode's name; analysis
// modes pass the two scene points to their drag handler. A name that is no mode is ignored.
void VyxImageWidget::GestureFinished(QString mode_name, QPointF start, QPointF end) {
  const std::optional<InteractionMode> mode = vyx_widgets::ModeOfName(mode_name);
  if (!mode) return;
  if (vyx_widgets::DrawsElement(*mode)) {
    // Drawing works without a picture, so this comes before the test for one.
    d->overlay->AddGraphicalElement(get_overlay_properties(), start.x(), start.y(), end.x(), end.y(), mode_name,
                                    d->view->GetDraw()->get_Text());
    redrawOverlay();
    return;
  }
  // A gesture that began in a mode since left must not place a result in the present one.
  if (d->picture == nullptr || *mode != d->interaction_mode) return;
  if (const auto drag = Private::HandlersOf(*mode).drag) drag(*this, start, end);
  showModeDialog();
}

void VyxImageWidget::showModeDialog() {
  // A mode without a dialog, or one whose dialog was not created, yields null and shows nothing.
  VyxDialog* dialog = d->dialogs.value(vyx_widgets::DialogOfMode(d->interaction_mode));
  if (dialog != nullptr && !dialog->isVisible()) {
    dialog->show();
    dialog->raise();
  }
}

void VyxImageWidget::SceneClicked(QPointF point) {
  // Without an analysis mode a click selects elements, even when no picture is loaded.
  if (d->interaction_mode == InteractionMode::None || vyx_widgets::DrawsElement(d->interaction_mode)) {
    // The view's own press handling may have selected the element already; a click selects the
    // element under it alone, a click beside every element selects none.
    d->scene->clearSelection();
    d->overlay->SelectGraphicalElements(point.x(), point.y(), d->view);
    return;
  }
  if (d->picture == nullptr) return;
  if (const auto click = Private::HandlersOf(d->interaction_mode).click) click(*this, point);
}

// ---- results ----

void VyxImageWidget::placeStatistic(const QRect& window, const QRectF& scene_box) {
  // Stored before the signal, because statisticValues reads the window from here.
  d->statistic_window = window;
  drawStatisticBox(window, scene_box);
  redrawOverlay();
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, statisticValues());
}

// Replaces the statistic rectangle, so there is one at a time. A box with zero width and height
// counts as none, so a mere click in place of a drag outlines the pixel itself.
void VyxImageWidget::drawStatisticBox(const QRect& window, const QRectF& scene_box) {
  // Without a drawn box, the outline of the window's pixels.
  const QRectF box = scene_box.isNull() ? QRectF(imageToScene(QPointF(window.left(), window.top())),
                                                 imageToScene(QPointF(window.right() + 1, window.bottom() + 1)))
                                              .normalized()
                                        : scene_box;
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  elements->RemoveElementsOfType(VYX_OVERLAY_STAT_RECTANGLE);
  elements->AddGraphicalElement(
      new VyxGraphicalElementStatRectangle(get_overlay_properties(), box.left(), box.top(), box.right(), box.bottom()));
}

// One flip mirrors the image and reverses the sense of turning, giving -1. No flip or both flips
// keep it, as two flips make a half turn.
double VyxImageWidget::screenTurnSense() const {
  return d->orientation->Horizontal() != d->orientation->Vertical() ? -1.0 : 1.0;
}

void VyxImageWidget::placeSlit(const QVariantMap& slit) {
  // The map holds x, y, width, height and angle in image terms and is sent on unchanged, so the
  // reply to a remote slit has the same numbers.
  d->placed_slit = slit;
  drawSlitBox(slit);
  redrawOverlay();
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_SLIT_VALUES, d->placed_slit);
}

// Maps the slit's unturned box to the scene and leaves the turning to the element's rotation
// property.
void VyxImageWidget::drawSlitBox(const QVariantMap& slit) {
  const double x = slit.value("x").toDouble();
  const double y = slit.value("y").toDouble();
  const double half_width = slit.value("width").toDouble() / 2.0;
  const double half_height = slit.value("height").toDouble() / 2.0;
  // With x 20 and width 20 the sides are 10 and 30. Mapping corners instead of scaling the sizes
  // lets a quarter turn exchange width and height; normalized undoes a swap by a flip.
  const QRectF box = QRectF(imageToScene(QPointF(x - half_width, y - half_height)),
                            imageToScene(QPointF(x + half_width, y + half_height)))
                         .normalized();
  VyxGraphicalElementProperties properties = get_overlay_properties();
  properties.rotation_deg = vyx_widgets::ElementRotation(screenTurnSense() * slit.value("angle").toDouble());
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  elements->RemoveElementsOfType(VYX_OVERLAY_SLIT);
  // The slit element takes a centre and a size, unlike the rectangle and line elements, which take
  // two corners or ends.
  elements->AddGraphicalElement(
      new VyxGraphicalElementSlit(properties, box.center().x(), box.center().y(), box.width(), box.height()));
}

// Takes scene points, draws the line there and measures it in image coordinates. The mode decides
// which results are sent.
void VyxImageWidget::placeLine(InteractionMode mode, const QPointF& start, const QPointF& end) {
  drawLineElement(start, end);
  redrawOverlay();
  measureLine(mode, QLineF(sceneToImage(start), sceneToImage(end)));
}

void VyxImageWidget::drawLineElement(const QPointF& start, const QPointF& end) {
  VyxGraphicalOverlay* elements = d->overlay->GetGraphicalOverlay();
  elements->RemoveElementsOfType(VYX_OVERLAY_REF_LINE);
  elements->AddGraphicalElement(
      new VyxGraphicalElementRefLine(get_overlay_properties(), start.x(), start.y(), end.x(), end.y()));
}

// Keeps the line and sends its results. Distance sends lengths; any other mode sends the end
// points and then the values along the line.
void VyxImageWidget::measureLine(InteractionMode mode, const QLineF& line) {
  d->measured_line = line;
  if (mode == InteractionMode::Distance) {
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_DISTANCE_VALUES, distanceValues());
    return;
  }
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_REFLINE_RANGE_VALUES,
                                 QVariantList{line.x1(), line.y1(), line.x2(), line.y2()});
  emit SetChangedDialogParameter(
      VYX_DIALOG_PARAM_REFLINE_SPECTRUM_VALUES,
      vyx_dialogs::ProfilePayload(*d->image_handling, line.x1(), line.y1(), line.x2(), line.y2()));
}

// Brings the results up to date after statistic rectangles or lines have been moved on the scene.
void VyxImageWidget::followDraggedElements() {
  for (VyxGraphicalElement* element : *d->overlay->GetGraphicalOverlay()->GetListOfGraphicalElements()) {
    if (auto* rectangle = dynamic_cast<VyxGraphicalElementStatRectangle*>(element)) {
      // Start and End are in the element's own coordinates, so mapToScene is needed to include the
      // movement.
      const QRect window =
          imageWindow(rectangle->mapToScene(rectangle->Start()), rectangle->mapToScene(rectangle->End()));
      // A move that still covers the same pixels changes no value, so the statistics are not
      // computed again.
      if (d->statistic_window == window) continue;
      d->statistic_window = window;
      emit SetChangedDialogParameter(VYX_DIALOG_PARAM_STATISTIC_VALUES, statisticValues());
    } else if (auto* line = dynamic_cast<VyxGraphicalElementRefLine*>(element)) {
      const QLineF measured(sceneToImage(line->mapToScene(line->Start())), sceneToImage(line->mapToScene(line->End())));
      if (d->measured_line != measured) measureLine(d->interaction_mode, measured);
    }
  }
}

// Picks at a scene point. The cursor pick reads one whole pixel; the other kind works at the exact
// position and averages over recent picks.
void VyxImageWidget::pickAt(const QPointF& point) {
  if (d->pick_cursor) {
    const QPointF pixel = pixelAt(point);
    d->pick_result = vyx_dialogs::CursorPickPayload(*d->image_handling, pixel.x(), pixel.y());
  } else {
    const QPointF position = sceneToImage(point);
    const QVariantMap pick = vyx_dialogs::PickPayload(*d->image_handling, position.x(), position.y(), d->pick_size);
    // An empty pick leaves the earlier samples in place, but the result becomes empty, so an old
    // mean is not shown for the new point.
    if (!pick.isEmpty()) d->picks.append(pick);
    while (d->picks.size() > d->pick_samples) d->picks.removeFirst();
    // The mean of the last picks, entry by entry.
    d->pick_result.clear();
    if (!pick.isEmpty()) {
      for (auto entry = pick.cbegin(); entry != pick.cend(); ++entry) {
        double sum = 0.0;
        int count = 0;
        // An entry is averaged over the picks that have it: fwhm_x values 2, 3 and 4 give 3, and
        // if the first lacks it, 3.5.
        for (const QVariantMap& earlier : d->picks) {
          if (!earlier.contains(entry.key())) continue;
          sum += earlier.value(entry.key()).toDouble();
          ++count;
        }
        // The newest pick has each of these keys, so count is at least 1 as long as pick_samples
        // is.
        d->pick_result.insert(entry.key(), sum / count);
      }
    }
  }
  emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_RETURN_VALUES, d->pick_result);
  VyxDialog* dialog = d->dialogs.value(VYX_DIALOG_PICKOBJECT);
  // The magnified image is made only while the dialog can show it.
  if (dialog != nullptr && dialog->isVisible()) {
    emit SetChangedDialogParameter(VYX_DIALOG_PARAM_PICK_MAGNIFIED_IMAGE,
                                   magnifiedAround(point, d->pick_magnification, vyx_dialogs::kMagnifiedSide));
  }
}

// Computes from the current image on each call; only the window is stored. Without a window the
// map is empty, which interactionResult reads as nothing selected.
QVariantMap VyxImageWidget::statisticValues() const {
  if (!d->statistic_window) return {};
  const QRect window = *d->statistic_window;
  return vyx_dialogs::StatisticsPayload(*d->image_handling, window.left(), window.top(), window.right(),
                                        window.bottom());
}

QVariantMap VyxImageWidget::distanceValues() const {
  if (!d->measured_line) return {};
  const QLineF line = *d->measured_line;
  return vyx_dialogs::DistancePayload(*d->image_handling, line.x1(), line.y1(), line.x2(), line.y2());
}

// Starts from the pixel under the scene point, by the same edge rule as the cursor pick.
QVariantMap VyxImageWidget::tabularRegion(const QPointF& point) const {
  const QPointF pixel = pixelAt(point);
  return vyx_dialogs::TabularPayload(*d->image_handling, int(pixel.x()), int(pixel.y()), d->tabular_size);
}
