/*
 * Draws a text at a fixed pixel size beside a scene point, whatever the zoom. boundingRect
 * measures the text with the element's font, and DrawElement takes the width and height from there
 * as pixels. It maps the anchor to the screen itself, paints the optional box, the text and the
 * selection hatch with the painter's transform off, then turns the transform on again.
 */
#include "vyx/vyxGraphicalElementText.hpp"

#include <QFontMetrics>

#include "ElementPainting.h"

namespace {
const int TEXT_MARGIN = 4;  // screen pixels between the anchor and the text box
}  // namespace

VyxGraphicalElementText::VyxGraphicalElementText(VyxGraphicalElementProperties properties, int anchor_x, int anchor_y,
                                                 QString content)
    : VyxGraphicalElement(properties), x(anchor_x), y(anchor_y), text(content) {
  element_type = VYX_OVERLAY_TEXT;
}

VyxGraphicalElementText::~VyxGraphicalElementText() = default;

QRectF VyxGraphicalElementText::boundingRect() const {
  const QSize size = QFontMetrics(element_properties.text_font).boundingRect(text).size();
  return QRectF(x, y, size.width(), size.height());
}

int VyxGraphicalElementText::type() const { return UserType + VYX_OVERLAY_TEXT; }

void VyxGraphicalElementText::DrawElement(QPainter* painter) {
  const QBrush brush = element_properties.fill_colour;
  const bool has_background = brush.style() != Qt::NoBrush;
  if (has_background) painter->setPen(QPen(brush.color(), 1, Qt::SolidLine));
  painter->setBrush(brush);
  painter->setFont(element_properties.text_font);
  // Drawing happens with the transform off, so the anchor is mapped by hand: at scale 2 without
  // scrolling, (10, 10) becomes (20, 20) and both boxes start at (24, 24).
  const QPointF anchor = painter->worldTransform().map(QPointF(x, y));
  const QRectF bounds = boundingRect();
  const double w = bounds.width();
  const double h = bounds.height();
  const QRectF background_box(anchor.x() + TEXT_MARGIN, anchor.y() + TEXT_MARGIN, w + TEXT_MARGIN, h);
  const QRectF text_box(anchor.x() + TEXT_MARGIN, anchor.y() + TEXT_MARGIN, w, h);
  painter->setWorldMatrixEnabled(false);
  if (has_background) painter->drawRect(background_box);
  const QPen pen = vyx_graphics::ElementPen(element_properties, false);
  painter->setPen(pen);
  painter->drawText(text_box, 0, text);
  if (isSelected()) {
    const QRect hatch(int(anchor.x() + TEXT_MARGIN), int(anchor.y() + TEXT_MARGIN), int(w + TEXT_MARGIN), int(h));
    vyx_graphics::DrawSelectionHatch(painter, pen, brush, QRectF(hatch));
  }
  // Whatever is drawn next with this painter needs the transform back.
  painter->setWorldMatrixEnabled(true);
}
