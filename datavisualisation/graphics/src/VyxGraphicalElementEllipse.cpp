/*
 * Draws a filled ellipse from a centre and two radii, turned about the centre, and hatches its box
 * when selected.
 */
#include "vyx/vyxGraphicalElementEllipse.hpp"

#include "ElementPainting.h"

VyxGraphicalElementEllipse::VyxGraphicalElementEllipse(VyxGraphicalElementProperties properties, int cx, int cy,
                                                       int radius1, int radius2)
    : VyxGraphicalElement(properties), x(cx), y(cy), r1(radius1), r2(radius2) {
  element_type = VYX_OVERLAY_ELLIPSE;
}

VyxGraphicalElementEllipse::~VyxGraphicalElementEllipse() = default;

// Centre (10, 10) with radii 4 and 3 gives (6, 7, 8, 6), the same box that DrawElement passes to
// drawEllipse.
QRectF VyxGraphicalElementEllipse::boundingRect() const { return QRectF(x - r1, y - r2, 2 * r1, 2 * r2); }

int VyxGraphicalElementEllipse::type() const { return UserType + VYX_OVERLAY_ELLIPSE; }

void VyxGraphicalElementEllipse::DrawElement(QPainter* painter) {
  const QPen pen = vyx_graphics::ElementPen(element_properties, true);
  painter->setPen(pen);
  painter->setBrush(element_properties.fill_colour);
  // Set before drawing so that the ellipse and the hatch share the turn.
  vyx_graphics::RotateAbout(painter, element_properties.rotation_deg, QPointF(x, y));
  painter->drawEllipse(QRect(x - r1, y - r2, 2 * r1, 2 * r2));
  if (isSelected()) vyx_graphics::DrawSelectionHatch(painter, pen, element_properties.fill_colour, boundingRect());
}
