/*
 * Draws a rectangle that the user can resize by dragging a handle at any of its four corners.
 * Painting installs the event filters when needed and places the handles for the current zoom. A
 * drag passes through sceneEventFilter, which shifts the two edges that meet at the dragged
 * corner, stores the new rectangle, moves the handles at once and requests a repaint.
 */
#include "vyx/vyxGraphicalElementStatRectangle.hpp"

#include <QPainter>

#include "EditableHandles.h"
#include "ElementPainting.h"

namespace {
const int HANDLES = 4;
// Equal to what HandleOffset returns at scale 1; used where no painter is at hand to give the
// scale.
const double DRAG_OFFSET = 3.0;
}  // namespace

VyxGraphicalElementStatRectangle::VyxGraphicalElementStatRectangle(VyxGraphicalElementProperties properties,
                                                                   double start_x, double start_y, double end_x,
                                                                   double end_y)
    : VyxGraphicalElement(properties), x1(start_x), y1(start_y), x2(end_x), y2(end_y), corners{} {
  element_type = VYX_OVERLAY_STAT_RECTANGLE;
  // Indices run round the rectangle: 0 at (x1, y1), 1 at (x2, y1), 2 at (x2, y2), 3 at (x1, y2).
  // The placing code and the switch in sceneEventFilter depend on this order.
  for (int i = 0; i < HANDLES; ++i) corners[i] = new CornerGrabber(this, i);
  installed_event_filters = false;
}

VyxGraphicalElementStatRectangle::~VyxGraphicalElementStatRectangle() {
  vyx_graphics::DeleteHandles(this, corners, HANDLES);
}

QPointF VyxGraphicalElementStatRectangle::Start() { return QPointF(x1, y1); }

QPointF VyxGraphicalElementStatRectangle::UpperRight() { return QPointF(x2, y1); }

QPointF VyxGraphicalElementStatRectangle::End() { return QPointF(x2, y2); }

QPointF VyxGraphicalElementStatRectangle::LowerLeft() { return QPointF(x1, y2); }

void VyxGraphicalElementStatRectangle::ReDrawRectangle(QPointF start, QPointF end) {
  // Has to precede the assignments, because boundingRect is computed from these four values and
  // the scene must first learn that the old area is about to change.
  prepareGeometryChange();
  x1 = start.x();
  y1 = start.y();
  x2 = end.x();
  y2 = end.y();
}

void VyxGraphicalElementStatRectangle::RedrawCorners(QGraphicsScene* scene) {
  // Handles newly added to a scene need their filters installed there, which the next paint does
  // once the flag is cleared.
  ResetEventFilter();
  vyx_graphics::AddHandlesToScene(corners, HANDLES, scene);
}

void VyxGraphicalElementStatRectangle::ResetEventFilter() { installed_event_filters = false; }

QRectF VyxGraphicalElementStatRectangle::boundingRect() const { return QRectF(x1, y1, x2 - x1, y2 - y1); }

int VyxGraphicalElementStatRectangle::type() const { return UserType + VYX_OVERLAY_STAT_RECTANGLE; }

void VyxGraphicalElementStatRectangle::DrawElement(QPainter* painter) {
  const qreal scale = vyx_graphics::ViewScale(painter);
  const int offset = vyx_graphics::HandleOffset(scale);
  painter->setPen(vyx_graphics::ScreenPen(element_properties, scale));
  painter->setBrush(element_properties.fill_colour);
  painter->drawRect(QRectF(x1, y1, x2 - x1, y2 - y1));
  // Installation is left to painting, when the item is sure to be in a scene.
  if (!installed_event_filters) {
    vyx_graphics::InstallHandleFilters(this, corners, HANDLES);
    installed_event_filters = true;
  }
  // The zoom-dependent offset replaces whatever position a drag step gave the handles.
  corners[0]->setPos(x1 - offset, y1 - offset);
  corners[1]->setPos(x2 - offset, y1 - offset);
  corners[2]->setPos(x2 - offset, y2 - offset);
  corners[3]->setPos(x1 - offset, y2 - offset);
}

// Places the handles during a drag with the fixed offset; the next paint corrects them for the
// zoom.
void VyxGraphicalElementStatRectangle::SetCornerPositions() const {
  const QRectF r = boundingRect();
  corners[0]->setPos(r.left() - DRAG_OFFSET, r.top() - DRAG_OFFSET);
  corners[1]->setPos(r.left() + r.width() - DRAG_OFFSET, r.top() - DRAG_OFFSET);
  corners[2]->setPos(r.left() + r.width() - DRAG_OFFSET, r.top() + r.height() - DRAG_OFFSET);
  corners[3]->setPos(r.left() - DRAG_OFFSET, r.top() + r.height() - DRAG_OFFSET);
}

QVariant VyxGraphicalElementStatRectangle::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Moving to another scene, or out of one, makes the installed filters obsolete.
  if (change == ItemSceneHasChanged) ResetEventFilter();
  return VyxGraphicalElement::itemChange(change, value);
}

bool VyxGraphicalElementStatRectangle::HandleEvent(CornerGrabber* corner, QEvent* event) const {
  return vyx_graphics::HandleMouseState(corner, event);
}

bool VyxGraphicalElementStatRectangle::sceneEventFilter(QGraphicsItem* watched, QEvent* event) {
  CornerGrabber* handle = nullptr;
  bool moving = false;
  QPoint delta;
  if (!vyx_graphics::FilterHandleEvent(watched, event, &handle, &moving, &delta)) return false;
  if (!moving) return true;
  // Works on copies of the edges so that the members change only inside ReDrawRectangle.
  double left = x1, top = y1, right = x2, bottom = y2;
  switch (handle->GetCorner()) {
    case 0:
      left += delta.x();
      top += delta.y();
      break;
    // The opposite corner stays put: dragging corner 1 of (0, 0) to (10, 10) by (3, -2) sets right
    // to 13 and top to -2, leaving left and bottom alone.
    case 1:
      right += delta.x();
      top += delta.y();
      break;
    case 2:
      right += delta.x();
      bottom += delta.y();
      break;
    case 3:
      left += delta.x();
      bottom += delta.y();
      break;
    // An unknown index leaves the edges unchanged and marks the event accepted.
    default:
      event->setAccepted(true);
      break;
  }
  ReDrawRectangle(QPointF(left, top), QPointF(right, bottom));
  // Must follow ReDrawRectangle, since it reads the new edges through boundingRect. Moving the
  // handles now also keeps the next delta from counting this step again.
  SetCornerPositions();
  update();
  return true;
}
