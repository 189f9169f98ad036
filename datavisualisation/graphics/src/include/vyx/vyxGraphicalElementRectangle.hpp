#ifndef VYX_GRAPHICAL_ELEMENT_RECTANGLE_HPP
#define VYX_GRAPHICAL_ELEMENT_RECTANGLE_HPP

#include "vyx/vyxGraphicalElement.hpp"

// A rectangle with its top-left corner at (x, y), turned about its centre by a positive rotation.
class VyxGraphicalElementRectangle : public VyxGraphicalElement {
 public:
  VyxGraphicalElementRectangle(VyxGraphicalElementProperties element_properties, int x, int y, int w, int h);
  ~VyxGraphicalElementRectangle() override;

  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x;
  int y;
  int width;
  int height;
};

#endif
