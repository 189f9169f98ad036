#ifndef VYX_CONSTRUCT_ARROW_HEAD_HPP
#define VYX_CONSTRUCT_ARROW_HEAD_HPP

#include <QLineF>
#include <QPolygonF>

// Triangle of an arrow head whose tip is the line's first point and which points away from the
// second point: the tip, then the corners 30 degrees on either side of the line, arrow_size away.
QPolygonF ConstructArrowHead(const QLineF& line, qreal arrow_size);

#endif
