#ifndef VYX_GRAPHICAL_ELEMENT_COMPASS_HPP
#define VYX_GRAPHICAL_ELEMENT_COMPASS_HPP

#include <QString>

#include "vyx/vyxGraphicalElement.hpp"

// Two arms from the centre (x, y) with arrow heads at their outer ends: the east arm of length
// width / 2 and the north arm of length height / 2, turned by the rotation; the labels keep
// their screen size.
class VyxGraphicalElementCompass : public VyxGraphicalElement {
 public:
  VyxGraphicalElementCompass(VyxGraphicalElementProperties element_properties, double x, double y, double w, double h);
  ~VyxGraphicalElementCompass() override;

  // (x, y, width, height): the top-left corner is the centre.
  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

  // Label at the end of the height axis ("N") and of the width axis ("E"); no repaint.
  void SetFirstAxisLabel(QString label);
  void SetSecondAxisLabel(QString label);

 protected:
  double x;
  double y;
  double width;
  double height;
  QString first_axis_label;
  QString second_axis_label;
};

#endif
