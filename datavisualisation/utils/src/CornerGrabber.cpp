/*
 * Paints a square handle whose size in item units follows the painter's scale, and leaves the
 * dragging to its owner. Each paint stores the new side, which boundingRect then reports until the
 * next paint. Presses and moves are ignored so that they can pass on, and the mouse state changes
 * through SetMouseState, not in the event handlers.
 */
#include "vyx/cornerGrabber.hpp"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Smallest side in item units, reached from a view scale of 4 upward.
const qreal MIN_SIDE = 2.0;
}  // namespace

CornerGrabber::CornerGrabber(QGraphicsItem* parent, int corner_index)
    : QGraphicsItem(parent),
      mouse_down_x(0),
      mouse_down_y(0),
      outter_border_color(Qt::green),
      outter_border_pen(),
      width(VYX_CORNER_GRABBER_SIZE),
      height(VYX_CORNER_GRABBER_SIZE),
      corner(corner_index),
      mouse_button_state(CG_MOUSE_RELEASED) {
  setParentItem(parent);
  outter_border_pen.setWidth(2);
  outter_border_pen.setColor(outter_border_color);
  setAcceptHoverEvents(true);
}

CornerGrabber::~CornerGrabber() = default;

int CornerGrabber::GetCorner() { return corner; }

void CornerGrabber::SetMouseState(int state) { mouse_button_state = state; }

int CornerGrabber::GetMouseState() { return mouse_button_state; }

QRectF CornerGrabber::boundingRect() const { return QRectF(0, 0, width, height); }

void CornerGrabber::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // m11 is the horizontal scale to device pixels; abs keeps the side positive in a mirrored view.
  const qreal scale = std::abs(painter->deviceTransform().m11());
  const qreal side = VYX_CORNER_GRABBER_SIZE / scale;
  // At scale 2 the side is 8 / 2 = 4 units; at scale 8 it would be 1, so it is raised to 2 units,
  // which is 16 pixels.
  width = height = side < MIN_SIDE ? MIN_SIDE : side;
  outter_border_pen.setCapStyle(Qt::SquareCap);
  outter_border_pen.setStyle(Qt::SolidLine);
  // In item units this comes to one device pixel; it replaces the width of 2 set in the
  // constructor.
  outter_border_pen.setWidthF(1.0 / scale);
  painter->setPen(outter_border_pen);
  painter->setBrush(QBrush(outter_border_color, Qt::SolidPattern));
  painter->drawRect(QRectF(0, 0, width, height));
}

void CornerGrabber::hoverEnterEvent(QGraphicsSceneHoverEvent*) { update(boundingRect()); }

void CornerGrabber::hoverLeaveEvent(QGraphicsSceneHoverEvent*) { update(boundingRect()); }

void CornerGrabber::mousePressEvent(QGraphicsSceneMouseEvent* event) { event->setAccepted(false); }

void CornerGrabber::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { event->setAccepted(false); }

void CornerGrabber::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) { event->setAccepted(true); }

void CornerGrabber::mouseMoveEvent(QGraphicsSceneDragDropEvent* event) { event->setAccepted(false); }

void CornerGrabber::mousePressEvent(QGraphicsSceneDragDropEvent* event) { event->setAccepted(false); }
