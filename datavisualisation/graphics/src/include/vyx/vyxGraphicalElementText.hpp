#ifndef VYX_GRAPHICAL_ELEMENT_TEXT_HPP
#define VYX_GRAPHICAL_ELEMENT_TEXT_HPP

#include <QString>

#include "vyx/vyxGraphicalElement.hpp"

// A text drawn in screen pixels (unscaled, unturned) 4 pixels right of and below the screen
// position of its anchor (x, y), on a background box when the fill brush has a style.
class VyxGraphicalElementText : public VyxGraphicalElement {
 public:
  VyxGraphicalElementText(VyxGraphicalElementProperties element_properties, int x, int y, QString text);
  ~VyxGraphicalElementText() override;

  // (x, y) and the font-metric size of the text in scene units.
  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  int x;
  int y;
  QString text;
};

#endif
