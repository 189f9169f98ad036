#ifndef VYX_GRAPHICAL_ELEMENT_PROPERTIES_HPP
#define VYX_GRAPHICAL_ELEMENT_PROPERTIES_HPP

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>

// Drawing properties copied by value into every overlay element. Nothing is validated.
class VyxGraphicalElementProperties {
 public:
  VyxGraphicalElementProperties();
  VyxGraphicalElementProperties(const VyxGraphicalElementProperties& other);
  VyxGraphicalElementProperties& operator=(const VyxGraphicalElementProperties& other) = default;
  virtual ~VyxGraphicalElementProperties();

  int line_width_px;  // pen width in pixels
  QColor line_colour;
  Qt::PenStyle line_style;
  QBrush fill_colour;  // fill of closed shapes, background box of texts
  QFont text_font;
  float rotation_deg;  // positive turns clockwise on the screen
  bool show_element;
  float scale_threshold;  // lowest view scale at which the element is shown
  QString tag;

 private:
  void Init();
};

#endif
