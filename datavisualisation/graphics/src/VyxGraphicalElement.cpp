/*
 * Base graphics item that keeps the properties and type tag and forwards each paint call to
 * DrawElement, where the concrete kinds do their drawing. It starts with the general type and an
 * empty box; a derived constructor sets its own type afterwards.
 */
#include "vyx/vyxGraphicalElement.hpp"

namespace {

// Indexed by the numeric overlay type, so the order must follow the enum and VYX_OVERLAY_IMAGE
// must stay the last entry.
const char* const TYPE_NAMES[] = {
    "All",     "Ellipse", "Rectangle", "Cross", "Text", "Line", "Slit", "Reference Line", "Statistics Rectangle",
    "Compass", "Image"};

}  // namespace

VyxGraphicalElement::VyxGraphicalElement(VyxGraphicalElementProperties properties)
    : QGraphicsItem(nullptr), element_properties(properties), element_type(VYX_OVERLAY_ALL) {
  setFlags(QGraphicsItem::ItemIsSelectable);
}

VyxGraphicalElement::~VyxGraphicalElement() = default;

QRectF VyxGraphicalElement::boundingRect() const { return QRectF(0, 0, 0, 0); }

void VyxGraphicalElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) { DrawElement(painter); }

bool VyxGraphicalElement::IsHidden() { return !element_properties.show_element; }

float VyxGraphicalElement::ScaleThreshold() { return element_properties.scale_threshold; }

void VyxGraphicalElement::SetShowFlag(bool show) { element_properties.show_element = show; }

VyxOverlayType VyxGraphicalElement::GetType() { return element_type; }

QString VyxGraphicalElement::GetTypeString() {
  const int kind = static_cast<int>(element_type);
  // Guards the table lookup; a value outside the table yields an empty string.
  if (kind < 0 || kind > VYX_OVERLAY_IMAGE) return QString("");
  return QString::fromLatin1(TYPE_NAMES[kind]);
}

QString VyxGraphicalElement::GetTag() { return element_properties.tag; }
