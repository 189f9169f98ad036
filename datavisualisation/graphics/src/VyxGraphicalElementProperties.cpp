/*
 * Sets the default look of an element, a solid white line with no fill or rotation, which callers
 * then adjust.
 */
#include "vyx/vyxGraphicalElementProperties.hpp"

VyxGraphicalElementProperties::VyxGraphicalElementProperties() { Init(); }

VyxGraphicalElementProperties::VyxGraphicalElementProperties(const VyxGraphicalElementProperties& other) = default;

VyxGraphicalElementProperties::~VyxGraphicalElementProperties() = default;

// Overwrites each property it lists, so calling it on a configured object discards those settings.
void VyxGraphicalElementProperties::Init() {
  line_width_px = 2;
  line_colour = QColor(Qt::white);
  line_style = Qt::SolidLine;
  fill_colour = QBrush(Qt::NoBrush);
  text_font = QFont(QStringLiteral("Sans Serif"), 12);
  rotation_deg = 0.0f;
  show_element = true;
  scale_threshold = 0.0f;
  tag = QStringLiteral("");
}
