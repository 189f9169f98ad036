#ifndef VYX_GRAPHICS_TEXT_ITEM_HPP
#define VYX_GRAPHICS_TEXT_ITEM_HPP

#include <QBrush>
#include <QGraphicsTextItem>

// A text item that keeps its size on the screen at every zoom and paints an opaque background.
class VyxGraphicsTextItem : public QGraphicsTextItem {
 public:
  explicit VyxGraphicsTextItem(QGraphicsItem* parent = nullptr);

  // Background brush of the next paint (does not repaint).
  void setBrush(QBrush background);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QBrush brush;
};

#endif
