/*
 * Draws a box centred on (x, y) with both of its middle axes, turned by the rotation angle. The
 * corners are computed already turned, so the painter's transform stays untouched.
 */
#include "vyx/vyxGraphicalElementSlit.hpp"

#include "ElementPainting.h"

VyxGraphicalElementSlit::VyxGraphicalElementSlit(VyxGraphicalElementProperties properties, double cx, double cy,
                                                 double w, double h)
    : VyxGraphicalElement(properties), x(cx), y(cy), width(w), height(h) {
  element_type = VYX_OVERLAY_SLIT;
}

VyxGraphicalElementSlit::~VyxGraphicalElementSlit() = default;

QRectF VyxGraphicalElementSlit::boundingRect() const { return QRectF(x, y, width, height); }

int VyxGraphicalElementSlit::type() const { return UserType + VYX_OVERLAY_SLIT; }

void VyxGraphicalElementSlit::DrawElement(QPainter* painter) {
  painter->setPen(vyx_graphics::ElementPen(element_properties, false));
  const vyx_graphics::TurnedBox box(element_properties.rotation_deg, width, height);
  // The signs a and b pick the side along the width and the height. For width 8 and height 4,
  // corner(+1, -1) is (x + 4, y - 2) unrotated and (x + 2, y + 4) at 90 degrees.
  const auto corner = [&](double a, double b) {
    return QPointF(x + a * box.hw * box.c - b * box.hh * box.s, y + a * box.hw * box.s + b * box.hh * box.c);
  };
  // The first two lines are the axes through the centre; the next four are the edges.
  painter->drawLine(QLineF(x - box.hw * box.c, y - box.hw * box.s, x + box.hw * box.c, y + box.hw * box.s));
  painter->drawLine(QLineF(x - box.hh * box.s, y + box.hh * box.c, x + box.hh * box.s, y - box.hh * box.c));
  painter->drawLine(QLineF(corner(-1, -1), corner(+1, -1)));
  painter->drawLine(QLineF(corner(-1, +1), corner(+1, +1)));
  painter->drawLine(QLineF(corner(-1, -1), corner(-1, +1)));
  painter->drawLine(QLineF(corner(+1, -1), corner(+1, +1)));
}
