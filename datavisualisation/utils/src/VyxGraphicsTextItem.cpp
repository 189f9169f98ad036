/*
 * Draws text over a brush by changing the painter's background before the base class paints.
 */
#include "vyx/vyxGraphicsTextItem.hpp"

#include <QPainter>

VyxGraphicsTextItem::VyxGraphicsTextItem(QGraphicsItem* parent) : QGraphicsTextItem(parent), brush(Qt::NoBrush) {
  setFlags(QGraphicsItem::ItemIgnoresTransformations);
}

void VyxGraphicsTextItem::setBrush(QBrush background) { brush = background; }

void VyxGraphicsTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  painter->setBackground(brush);
  // In the default transparent mode Qt would ignore the background brush behind the text.
  painter->setBackgroundMode(Qt::OpaqueMode);
  QGraphicsTextItem::paint(painter, option, widget);
}
