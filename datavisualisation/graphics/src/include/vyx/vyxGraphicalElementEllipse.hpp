#ifndef VYX_GRAPHICAL_ELEMENT_ELLIPSE_HPP
#define VYX_GRAPHICAL_ELEMENT_ELLIPSE_HPP

#include "vyx/vyxGraphicalElement.hpp"

// An ellipse centred on (x, y) with radii r1 (along x) and r2 (along y), signs kept.
class VyxGraphicalElementEllipse : public VyxGraphicalElement {
 public:
  VyxGraphicalElementEllipse(VyxGraphicalElementProperties element_properties, int x, int y, int r1, int r2);
  ~VyxGraphicalElementEllipse() override;

  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x;
  int y;
  int r1;
  int r2;
};

#endif
