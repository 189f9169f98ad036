#ifndef VYX_GRAPHICAL_ELEMENT_SLIT_HPP
#define VYX_GRAPHICAL_ELEMENT_SLIT_HPP

#include "vyx/vyxGraphicalElement.hpp"

// A box of width x height centred on (x, y), turned by the rotation, with its two centre lines.
class VyxGraphicalElementSlit : public VyxGraphicalElement {
 public:
  VyxGraphicalElementSlit(VyxGraphicalElementProperties element_properties, double x, double y, double w, double h);
  ~VyxGraphicalElementSlit() override;

  // (x, y, width, height): the top-left corner is the centre.
  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  double x;
  double y;
  double width;
  double height;
};

#endif
