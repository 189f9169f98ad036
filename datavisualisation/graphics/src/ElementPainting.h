#ifndef VYX_GRAPHICS_ELEMENT_PAINTING_H
#define VYX_GRAPHICS_ELEMENT_PAINTING_H

// Pen, rotation, hatch and view-scale steps shared by the element kinds.

#include <QPainter>
#include <QPen>

#include "vyx/vyxGraphicalElementProperties.hpp"

namespace vyx_graphics {

// Default pen with the element's colour and width; styled kinds also take its pen style.
QPen ElementPen(const VyxGraphicalElementProperties& properties, bool styled);

// Turns the painter about the pivot by rotation_deg, only for a positive angle.
void RotateAbout(QPainter* painter, float rotation_deg, const QPointF& pivot);

// Selection mark: the pen's colour made lighter, a green backward-diagonal hatch over rect.
void DrawSelectionHatch(QPainter* painter, QPen pen, QBrush brush, const QRectF& rect);

// Absolute horizontal scale of the painter's device transform (the view scale).
qreal ViewScale(const QPainter* painter);

// (θ in radians, sin, cos, half width, half height) of the turned compass and slit.
struct TurnedBox {
  TurnedBox(float rotation_deg, double width, double height);
  double s;
  double c;
  double hw;
  double hh;
};

}  // namespace vyx_graphics

#endif
