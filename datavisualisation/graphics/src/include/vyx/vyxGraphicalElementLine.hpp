#ifndef VYX_GRAPHICAL_ELEMENT_LINE_HPP
#define VYX_GRAPHICAL_ELEMENT_LINE_HPP

#include "vyx/vyxGraphicalElement.hpp"

// A straight line from (x1, y1) to (x2, y2); never turned.
class VyxGraphicalElementLine : public VyxGraphicalElement {
 public:
  VyxGraphicalElementLine(VyxGraphicalElementProperties element_properties, int x1, int y1, int x2, int y2);
  ~VyxGraphicalElementLine() override;

  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x1;
  int y1;
  int x2;
  int y2;
};

#endif
