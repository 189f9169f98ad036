/*
 * Draws a cross of two equal lines centred on (x, y), turned about that centre, with a hatch over
 * its box when selected.
 */
#include "vyx/vyxGraphicalElementCross.hpp"

#include "ElementPainting.h"

VyxGraphicalElementCross::VyxGraphicalElementCross(VyxGraphicalElementProperties properties, int cx, int cy, int arm)
    : VyxGraphicalElement(properties), x(cx), y(cy), size(arm) {
  element_type = VYX_OVERLAY_CROSS;
}

VyxGraphicalElementCross::~VyxGraphicalElementCross() = default;

// The size is the length of one arm, so the box is twice as wide: centre (10, 20) and size 5 give
// (5, 15, 10, 10).
QRectF VyxGraphicalElementCross::boundingRect() const { return QRectF(x - size, y - size, 2 * size, 2 * size); }

int VyxGraphicalElementCross::type() const { return UserType + VYX_OVERLAY_CROSS; }

void VyxGraphicalElementCross::DrawElement(QPainter* painter) {
  const QPen pen = vyx_graphics::ElementPen(element_properties, true);
  painter->setPen(pen);
  painter->setBrush(element_properties.fill_colour);
  // Must come before the lines; the hatch turns with them.
  vyx_graphics::RotateAbout(painter, element_properties.rotation_deg, QPointF(x, y));
  painter->drawLine(QLine(x, y - size, x, y + size));
  painter->drawLine(QLine(x - size, y, x + size, y));
  if (isSelected()) vyx_graphics::DrawSelectionHatch(painter, pen, element_properties.fill_colour, boundingRect());
}
