/*
 * Draws two arrows that meet at (x, y), each with a text label beyond its outer end. The arms are
 * turned by computing their end points from the rotation angle, not by rotating the painter. The
 * labels are then placed in transformed coordinates, which keeps their text upright and its size
 * independent of the zoom.
 */
#include "vyx/vyxGraphicalElementCompass.hpp"

#include <QFontMetrics>

#include "ElementPainting.h"
#include "vyx/constructArrowHead.hpp"

namespace {

const qreal ARROW_SIZE = 10.0;
const double LABEL_DISTANCE = 1.3;  // label anchors beyond the arm ends, in arm lengths

// The label's font-metric box centred on the screen point.
QRectF centredBox(const QFontMetrics& metrics, const QString& label, const QPointF& centre) {
  // Only the size of the metric box is used; its own offset is dropped so that the box can be
  // centred.
  const QSize size = metrics.boundingRect(label).size();
  return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

}  // namespace

VyxGraphicalElementCompass::VyxGraphicalElementCompass(VyxGraphicalElementProperties properties, double cx, double cy,
                                                       double w, double h)
    : VyxGraphicalElement(properties),
      x(cx),
      y(cy),
      width(w),
      height(h),
      first_axis_label(QStringLiteral("N")),
      second_axis_label(QStringLiteral("E")) {
  element_type = VYX_OVERLAY_COMPASS;
}

VyxGraphicalElementCompass::~VyxGraphicalElementCompass() = default;

QRectF VyxGraphicalElementCompass::boundingRect() const { return QRectF(x, y, width, height); }

int VyxGraphicalElementCompass::type() const { return UserType + VYX_OVERLAY_COMPASS; }

void VyxGraphicalElementCompass::SetFirstAxisLabel(QString label) { first_axis_label = label; }

void VyxGraphicalElementCompass::SetSecondAxisLabel(QString label) { second_axis_label = label; }

void VyxGraphicalElementCompass::DrawElement(QPainter* painter) {
  painter->setPen(vyx_graphics::ElementPen(element_properties, false));
  const vyx_graphics::TurnedBox box(element_properties.rotation_deg, width, height);
  // Each line runs from the outer end to the centre, and that direction is handed to
  // ConstructArrowHead. With no rotation and width 20, the first arm starts 10 left of x and the
  // second points up; at 90 degrees they point up and right.
  const QLineF east(x - box.hw * box.c, y - box.hw * box.s, x, y);
  const QLineF north(x + box.hh * box.s, y - box.hh * box.c, x, y);
  painter->drawLine(east);
  painter->drawLine(north);
  painter->drawPolygon(ConstructArrowHead(east, ARROW_SIZE), Qt::OddEvenFill);
  painter->drawPolygon(ConstructArrowHead(north, ARROW_SIZE), Qt::OddEvenFill);

  // With a half width of 10, the anchor lies 13 units from the centre.
  const QPointF east_anchor =
      painter->worldTransform().map(QPointF(x - LABEL_DISTANCE * box.hw * box.c, y - LABEL_DISTANCE * box.hw * box.s));
  const QPointF north_anchor =
      painter->worldTransform().map(QPointF(x + LABEL_DISTANCE * box.hh * box.s, y - LABEL_DISTANCE * box.hh * box.c));
  const QFontMetrics metrics(element_properties.text_font);
  painter->setFont(element_properties.text_font);
  // The anchors are already mapped, so the world transform is switched off to avoid applying it
  // twice and scaling the text. It must be switched on again for later drawing.
  painter->setWorldMatrixEnabled(false);
  painter->drawText(centredBox(metrics, second_axis_label, east_anchor), 0, second_axis_label);
  painter->drawText(centredBox(metrics, first_axis_label, north_anchor), 0, first_axis_label);
  painter->setWorldMatrixEnabled(true);
}
