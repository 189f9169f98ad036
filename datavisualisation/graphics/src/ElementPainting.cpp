/*
 * Holds the painter and pen steps that the drawing code of the element kinds calls, plus the sine,
 * cosine and half sizes needed to turn a box by hand.
 */
#include "ElementPainting.h"

#include <cmath>

namespace vyx_graphics {

QPen ElementPen(const VyxGraphicalElementProperties& properties, bool styled) {
  QPen pen;
  pen.setColor(properties.line_colour);
  pen.setWidth(properties.line_width_px);
  if (styled) pen.setStyle(properties.line_style);
  return pen;
}

void RotateAbout(QPainter* painter, float rotation_deg, const QPointF& pivot) {
  if (rotation_deg <= 0) return;
  // Moving the origin to the pivot and back keeps the pivot fixed. The turn stays on the painter,
  // so later drawing is turned too.
  painter->translate(pivot);
  painter->rotate(rotation_deg);
  painter->translate(-pivot);
}

void DrawSelectionHatch(QPainter* painter, QPen pen, QBrush brush, const QRectF& rect) {
  pen.setColor(pen.color().lighter(200));
  painter->setPen(pen);
  brush.setColor(Qt::green);
  brush.setStyle(Qt::BDiagPattern);
  painter->setBrush(brush);
  painter->drawRect(rect);
}

qreal ViewScale(const QPainter* painter) { return std::abs(painter->deviceTransform().m11()); }

TurnedBox::TurnedBox(float rotation_deg, double width, double height) {
  // Degrees to radians: 90 gives s = 1 and c close to 0.
  const double theta = rotation_deg * 0.017453292519943295;
  s = std::sin(theta);
  c = std::cos(theta);
  hw = 0.5 * width;
  hh = 0.5 * height;
}

}  // namespace vyx_graphics
