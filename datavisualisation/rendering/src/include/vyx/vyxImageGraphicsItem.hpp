#ifndef VYX_IMAGE_GRAPHICS_ITEM_HPP
#define VYX_IMAGE_GRAPHICS_ITEM_HPP

#include <QGraphicsItem>
#include <QImage>

// A graphics item that shows one rendered picture. GetImage gives the picture, owned by the item.
class VyxImageGraphicsItem : public QGraphicsItem {
 public:
  VyxImageGraphicsItem();
  ~VyxImageGraphicsItem() override;

  QRectF boundingRect() const override = 0;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override = 0;
  int type() const override = 0;
  virtual QImage* GetImage() = 0;

 private:
  void Init();
};

#endif
