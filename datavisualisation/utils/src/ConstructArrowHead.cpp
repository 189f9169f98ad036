/*
 * Turns the line's direction into an angle and sets two corners from it around the first point.
 */
#include "vyx/constructArrowHead.hpp"

#include <cmath>

QPolygonF ConstructArrowHead(const QLineF& line, qreal arrow_size) {
  const qreal pi = M_PI;
  // Qt's y axis points down, so dy is negated; a zero-length line gives angle 0.
  const qreal angle = std::atan2(-line.dy(), line.dx());
  const QPointF tip = line.p1();
  const QPointF a = tip + QPointF(std::sin(angle + pi / 3) * arrow_size, std::cos(angle + pi / 3) * arrow_size);
  const QPointF b =
      tip + QPointF(std::sin(angle + pi - pi / 3) * arrow_size, std::cos(angle + pi - pi / 3) * arrow_size);
  QPolygonF head;
  head << tip << a << b;
  return head;
}
