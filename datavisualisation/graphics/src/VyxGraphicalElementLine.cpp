/*
 * Draws a straight line between two integer points with the element's pen, and hatches the box
 * around it when selected. The rotation property plays no part here.
 */
#include "vyx/vyxGraphicalElementLine.hpp"

#include <algorithm>
#include <cstdlib>

#include "ElementPainting.h"

VyxGraphicalElementLine::VyxGraphicalElementLine(VyxGraphicalElementProperties properties, int start_x, int start_y,
                                                 int end_x, int end_y)
    : VyxGraphicalElement(properties), x1(start_x), y1(start_y), x2(end_x), y2(end_y) {
  element_type = VYX_OVERLAY_LINE;
}

VyxGraphicalElementLine::~VyxGraphicalElementLine() = default;

QRectF VyxGraphicalElementLine::boundingRect() const {
  // The end points may come in any order, so the smaller coordinates give the corner and the
  // absolute differences the size: (10, 20) to (4, 25) gives (4, 20, 6, 5).
  return QRectF(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

int VyxGraphicalElementLine::type() const { return UserType + VYX_OVERLAY_LINE; }

void VyxGraphicalElementLine::DrawElement(QPainter* painter) {
  const QPen pen = vyx_graphics::ElementPen(element_properties, true);
  painter->setPen(pen);
  painter->setBrush(element_properties.fill_colour);
  painter->drawLine(QLine(x1, y1, x2, y2));
  if (isSelected()) vyx_graphics::DrawSelectionHatch(painter, pen, element_properties.fill_colour, boundingRect());
}
