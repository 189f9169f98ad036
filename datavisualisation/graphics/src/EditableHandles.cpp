/*
 * Supports items that own draggable handles: it ties handles to an owner and a scene, sizes pens
 * and offsets for the current zoom, and turns handle mouse events into drag steps. A press stores
 * its position in the handle and later moves are measured from that point, so a drag relies on the
 * press having been recorded first. Null entries in a handle array are skipped by the array
 * helpers.
 */
#include "EditableHandles.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>

namespace vyx_graphics {

void DeleteHandles(QGraphicsItem* owner, CornerGrabber** handles, int count) {
  for (int i = 0; i < count; ++i) {
    if (handles[i] == nullptr) continue;
    handles[i]->removeSceneEventFilter(owner);
    delete handles[i];
    handles[i] = nullptr;
  }
}

void AddHandlesToScene(CornerGrabber** handles, int count, QGraphicsScene* scene) {
  if (scene == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (handles[i] != nullptr && handles[i]->scene() != scene) scene->addItem(handles[i]);
  }
}

void InstallHandleFilters(QGraphicsItem* owner, CornerGrabber** handles, int count) {
  for (int i = 0; i < count; ++i) {
    if (handles[i] != nullptr) handles[i]->installSceneEventFilter(owner);
  }
}

// The cast drops the fraction before the minimum applies: scale 1 gives 3, scale 2 gives 1 (from
// 1.5), scale 0.5 gives 6, and scale 10 is raised from 0 to 1.
int HandleOffset(qreal view_scale) { return std::max(1, int(6 / view_scale * 0.5)); }

QPen ScreenPen(const VyxGraphicalElementProperties& properties, qreal view_scale) {
  QPen pen;
  pen.setColor(properties.line_colour);
  // Width 2 becomes 4 at scale 0.5, and 0 at scale 4.
  pen.setWidth(int(properties.line_width_px / view_scale));
  return pen;
}

bool HandleMouseState(CornerGrabber* handle, QEvent* event) {
  switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
      handle->SetMouseState(CornerGrabber::CG_MOUSE_MOVING);
      return true;
    case QEvent::GraphicsSceneMousePress: {
      handle->SetMouseState(CornerGrabber::CG_MOUSE_DOWN);
      const QPointF position = static_cast<QGraphicsSceneMouseEvent*>(event)->pos();
      handle->mouse_down_x = position.x();
      handle->mouse_down_y = position.y();
      return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
      handle->SetMouseState(CornerGrabber::CG_MOUSE_RELEASED);
      return true;
    default:
      return false;
  }
}

bool FilterHandleEvent(QGraphicsItem* watched, QEvent* event, CornerGrabber** handle, bool* moving, QPoint* delta) {
  if (watched == nullptr || event == nullptr) return false;
  CornerGrabber* grabber = dynamic_cast<CornerGrabber*>(watched);
  if (grabber == nullptr) return false;
  switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
      break;
    default:
      return false;
  }
  // A double click passes the switch above but HandleMouseState does not know it, so it is refused
  // here and goes on to the handle.
  if (!HandleMouseState(grabber, event)) return false;
  *handle = grabber;
  *moving = grabber->GetMouseState() == int(CornerGrabber::CG_MOUSE_MOVING);
  if (*moving) {
    // Both positions are in the handle's own coordinates, so once the handle has followed a step,
    // the next delta holds only the new movement. Fractions are cut toward zero: a press at x 10
    // and a move to 13.7 give 3.
    const QPointF position = static_cast<QGraphicsSceneMouseEvent*>(event)->pos();
    *delta = QPoint(-int(std::trunc(grabber->mouse_down_x - position.x())),
                    -int(std::trunc(grabber->mouse_down_y - position.y())));
    event->setAccepted(false);
  }
  return true;
}

}  // namespace vyx_graphics
