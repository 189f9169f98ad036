#ifndef VYX_GRAPHICAL_ELEMENT_CROSS_HPP
#define VYX_GRAPHICAL_ELEMENT_CROSS_HPP

#include "vyx/vyxGraphicalElement.hpp"

// An upright cross of arm length size centred on (x, y), turned by a positive rotation.
class VyxGraphicalElementCross : public VyxGraphicalElement {
 public:
  VyxGraphicalElementCross(VyxGraphicalElementProperties element_properties, int x, int y, int size);
  ~VyxGraphicalElementCross() override;

  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x;
  int y;
  int size;
};

#endif
