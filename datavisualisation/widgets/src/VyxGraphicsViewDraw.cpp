/*
 * Clears the mode, points, element properties and text, at construction and on demand.
 */
#include "vyx/widgets/vyxGraphicsView.hpp"

VyxGraphicsViewDraw::VyxGraphicsViewDraw() { Reset(); }

void VyxGraphicsViewDraw::Reset() {
  draw_mode.clear();
  start_point = QPointF();
  end_point = QPointF();
  element_properties = VyxGraphicalElementProperties();
  text.clear();
}
