/*
 * Draws a filled rectangle given by its corner and size, turned about its middle, and adds the
 * hatch when selected.
 */
#include "vyx/vyxGraphicalElementRectangle.hpp"

#include "ElementPainting.h"

VyxGraphicalElementRectangle::VyxGraphicalElementRectangle(VyxGraphicalElementProperties properties, int left, int top,
                                                           int w, int h)
    : VyxGraphicalElement(properties), x(left), y(top), width(w), height(h) {
  element_type = VYX_OVERLAY_RECTANGLE;
}

VyxGraphicalElementRectangle::~VyxGraphicalElementRectangle() = default;

// This is the box before rotation; the hatch reuses it because the painter is already turned by
// then.
QRectF VyxGraphicalElementRectangle::boundingRect() const { return QRectF(x, y, width, height); }

int VyxGraphicalElementRectangle::type() const { return UserType + VYX_OVERLAY_RECTANGLE; }

void VyxGraphicalElementRectangle::DrawElement(QPainter* painter) {
  const QPen pen = vyx_graphics::ElementPen(element_properties, true);
  painter->setPen(pen);
  painter->setBrush(element_properties.fill_colour);
  // The factor 0.5 keeps half units that integer division would lose: corner (10, 20) with size 5
  // by 4 turns about (12.5, 22).
  vyx_graphics::RotateAbout(painter, element_properties.rotation_deg, QPointF(x + width * 0.5, y + height * 0.5));
  painter->drawRect(QRect(x, y, width, height));
  if (isSelected()) vyx_graphics::DrawSelectionHatch(painter, pen, element_properties.fill_colour, boundingRect());
}
