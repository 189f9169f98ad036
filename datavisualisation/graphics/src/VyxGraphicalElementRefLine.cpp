/*
 * Draws a line with an arrow head and lets the user drag either end by a handle. Painting installs
 * the event filters when needed and puts the handles on the end points. A dragged handle's events
 * reach sceneEventFilter, which changes the end point and asks for a repaint, and that paint moves
 * the handle along.
 */
#include "vyx/vyxGraphicalElementRefLine.hpp"

#include <QPainter>

#include "EditableHandles.h"
#include "ElementPainting.h"
#include "vyx/constructArrowHead.hpp"

namespace {
const int HANDLES = 2;
// Divided by the view scale when drawn, so the size on screen holds: at scale 2 it is 3.5 item
// units.
const qreal ARROW_PIXELS = 7.0;
}  // namespace

VyxGraphicalElementRefLine::VyxGraphicalElementRefLine(VyxGraphicalElementProperties properties, double start_x,
                                                       double start_y, double end_x, double end_y)
    : VyxGraphicalElement(properties), x1(start_x), y1(start_y), x2(end_x), y2(end_y), corners{} {
  element_type = VYX_OVERLAY_REF_LINE;
  // The index given here is the one sceneEventFilter switches on: 0 for the start and 1 for the
  // end.
  corners[0] = new CornerGrabber(this, 0);
  corners[1] = new CornerGrabber(this, 1);
  installed_event_filters = false;
}

VyxGraphicalElementRefLine::~VyxGraphicalElementRefLine() { vyx_graphics::DeleteHandles(this, corners, HANDLES); }

QPointF VyxGraphicalElementRefLine::Start() { return QPointF(x1, y1); }

QPointF VyxGraphicalElementRefLine::End() { return QPointF(x2, y2); }

void VyxGraphicalElementRefLine::ReDrawLine(QPointF start, QPointF end) {
  // Qt needs this call before the coordinates change, while boundingRect still returns the old
  // area; otherwise the scene's index goes stale.
  prepareGeometryChange();
  x1 = start.x();
  y1 = start.y();
  x2 = end.x();
  y2 = end.y();
}

void VyxGraphicalElementRefLine::RedrawCorners(QGraphicsScene* scene) {
  ResetEventFilter();
  vyx_graphics::AddHandlesToScene(corners, HANDLES, scene);
}

void VyxGraphicalElementRefLine::ResetEventFilter() { installed_event_filters = false; }

QRectF VyxGraphicalElementRefLine::boundingRect() const { return QRectF(x1, y1, x2 - x1, y2 - y1); }

int VyxGraphicalElementRefLine::type() const { return UserType + VYX_OVERLAY_REF_LINE; }

void VyxGraphicalElementRefLine::DrawElement(QPainter* painter) {
  const qreal scale = vyx_graphics::ViewScale(painter);
  const int offset = vyx_graphics::HandleOffset(scale);
  painter->setPen(vyx_graphics::ScreenPen(element_properties, scale));
  painter->setBrush(QBrush(Qt::SolidPattern));
  painter->drawLine(QLineF(x1, y1, x2, y2));
  // Qt accepts a scene event filter only between items of the same scene, so installation waits
  // for a paint, and the flag keeps later paints from repeating it.
  if (!installed_event_filters) {
    vyx_graphics::InstallHandleFilters(this, corners, HANDLES);
    installed_event_filters = true;
  }
  // The offset centres the handle on the point: x1 = 10 at scale 1 puts it at 7.
  corners[0]->setPos(x1 - offset, y1 - offset);
  corners[1]->setPos(x2 - offset, y2 - offset);
  // The line is passed reversed, with its end point first.
  painter->drawPolygon(ConstructArrowHead(QLineF(x2, y2, x1, y1), ARROW_PIXELS / scale), Qt::OddEvenFill);
}

QVariant VyxGraphicalElementRefLine::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Filters set up in one scene do not serve another, so the next paint must install them anew.
  if (change == ItemSceneHasChanged) ResetEventFilter();
  return VyxGraphicalElement::itemChange(change, value);
}

bool VyxGraphicalElementRefLine::HandleEvent(CornerGrabber* corner, QEvent* event) const {
  return vyx_graphics::HandleMouseState(corner, event);
}

bool VyxGraphicalElementRefLine::sceneEventFilter(QGraphicsItem* watched, QEvent* event) {
  CornerGrabber* handle = nullptr;
  bool moving = false;
  QPoint delta;
  if (!vyx_graphics::FilterHandleEvent(watched, event, &handle, &moving, &delta)) return false;
  // Press and release are consumed but leave the line as it is.
  if (!moving) return true;
  QPointF start(x1, y1);
  QPointF end(x2, y2);
  switch (handle->GetCorner()) {
    case 0:
      // Only the dragged end moves: start (10, 10) with delta (3, -2) becomes (13, 8).
      start += delta;
      break;
    case 1:
      end += delta;
      break;
    default:
      event->setAccepted(true);
      break;
  }
  ReDrawLine(start, end);
  update();
  return true;
}
