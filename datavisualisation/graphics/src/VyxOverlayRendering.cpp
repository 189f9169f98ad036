/*
 * Turns drawing gestures into overlay elements and keeps a scene in step with them. A new element
 * goes into the overlay list first and reaches the scene at the next RedrawOverlay, which compares
 * its shown flag and scale threshold with the current state. Selection holds plain pointers plus
 * the tool tips seen at that moment, because elements can also be deleted through the list that
 * GetGraphicalOverlay hands out. The timestamp text lives in the scene alone, outside the list.
 */
#include "vyx/vyxOverlayRendering.hpp"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementEllipse.hpp"
#include "vyx/vyxGraphicalElementImage.hpp"
#include "vyx/vyxGraphicalElementLine.hpp"
#include "vyx/vyxGraphicalElementRectangle.hpp"
#include "vyx/vyxGraphicalElementText.hpp"

namespace {

// Item type of the rendering plug-ins' picture items.
const int PICTURE_ITEM_TYPE = QGraphicsItem::UserType + 500;
// Item data key that marks the timestamp text of a rendering (the value is the rendering).
const int TIMESTAMP_KEY = 0x767978;
const int TIMESTAMP_X = 10;
const int TIMESTAMP_Y = 10;

// Cuts towards zero: 7.9 gives 7 and -7.9 gives -7. The value must fit into an int.
int whole(double value) { return static_cast<int>(value); }

VyxGraphicalElement* elementFromKeyword(const VyxGraphicalElementProperties& properties, double x1, double y1,
                                        double x2, double y2, const QString& mode, const QString& text) {
  if (mode == "line") return new VyxGraphicalElementLine(properties, whole(x1), whole(y1), whole(x2), whole(y2));
  if (mode == "ellipse") {
    const int r1 = whole(x2 - x1);
    // Shift makes a circle with the horizontal radius. It must be the only modifier held, and it
    // is read when the element is made, not when the gesture began.
    const int r2 = QGuiApplication::keyboardModifiers() == Qt::ShiftModifier ? r1 : whole(y2 - y1);
    return new VyxGraphicalElementEllipse(properties, whole(x1), whole(y1), r1, r2);
  }
  if (mode == "rectangle") {
    // The difference is taken before the cut: from 10.6 to 15.5 the width is 4, not 5. A gesture
    // to the left or upwards gives a negative size.
    return new VyxGraphicalElementRectangle(properties, whole(x1), whole(y1), whole(x2 - x1), whole(y2 - y1));
  }
  if (mode == "cross") {
    const float dx = static_cast<float>(x2 - x1);
    const float dy = static_cast<float>(y2 - y1);
    // The longer side of the gesture sets the size, without its sign: dx -8 and dy 5 give 8.
    return new VyxGraphicalElementCross(properties, whole(x1), whole(y1), whole(std::max(std::abs(dx), std::abs(dy))));
  }
  if (mode == "text") return new VyxGraphicalElementText(properties, whole(x1), whole(y1), text);
  if (mode == "image")
    return new VyxGraphicalElementImage(properties, whole(x1), whole(y1), whole(x2), whole(y2), text);
  return nullptr;
}

VyxOverlayType kindOfRemovalKeyword(const QString& selection) {
  if (selection == "ellipse") return VYX_OVERLAY_ELLIPSE;
  if (selection == "rectangle") return VYX_OVERLAY_RECTANGLE;
  if (selection == "cross") return VYX_OVERLAY_CROSS;
  if (selection == "text") return VYX_OVERLAY_TEXT;
  if (selection == "line") return VYX_OVERLAY_LINE;
  // Matching is case-sensitive, so "Line" also ends here and selects every element.
  return VYX_OVERLAY_ALL;
}

}  // namespace

VyxOverlayRendering::VyxOverlayRendering() : graphics_overlay(nullptr), current_scale(1.0f) { Init(); }

VyxOverlayRendering::~VyxOverlayRendering() { delete graphics_overlay; }

// Allocates the list without freeing an earlier one, so it may run only once, from the
// constructor.
void VyxOverlayRendering::Init() {
  graphics_overlay = new VyxGraphicalOverlay;
  current_scale = 1.0f;
}

VyxGraphicalOverlay* VyxOverlayRendering::GetGraphicalOverlay() { return graphics_overlay; }

QStringList VyxOverlayRendering::GetListOfElementIDs() const { return graphics_overlay->GetListOfElementIDs(); }

void VyxOverlayRendering::SetCurrentScale(float scale) { current_scale = scale; }

void VyxOverlayRendering::AddGraphicalElement(const VyxGraphicalElementProperties& element_properties, double x1,
                                              double y1, double x2, double y2, QString drawMode, QString text) {
  VyxGraphicalElement* element = elementFromKeyword(element_properties, x1, y1, x2, y2, drawMode, text);
  if (element != nullptr) graphics_overlay->AddGraphicalElement(element);
}

void VyxOverlayRendering::RemoveGraphicalElements(QString selection) {
  if (selection == "selected_item") {
    // Each element of the selection, whatever its selected state now.
    for (VyxGraphicalElement* element : selected_elements) {
      if (stillListed(element)) graphics_overlay->RemoveGraphicalElement(element);
    }
    selected_elements.clear();
    selected_tool_tips.clear();
    return;
  }
  graphics_overlay->RemoveElementsOfType(kindOfRemovalKeyword(selection));
  // The selection may still point at elements just deleted, so they are dropped before anything
  // uses it.
  dropRemovedFromSelection();
}

void VyxOverlayRendering::dropRemovedFromSelection() {
  QList<VyxGraphicalElement*> kept;
  for (VyxGraphicalElement* element : selected_elements) {
    if (stillListed(element)) kept.append(element);
  }
  selected_elements = kept;
}

// The address is looked up in the list first, so a deleted element is never dereferenced. The tool
// tip then tells a reused address apart: if element 3 was selected and element 7 now occupies its
// memory, the numbers differ and the result is false. Without a recorded tool tip, the list alone
// decides.
bool VyxOverlayRendering::stillListed(VyxGraphicalElement* element) const {
  if (!graphics_overlay->GetListOfGraphicalElements()->contains(element)) return false;
  const auto tool_tip = selected_tool_tips.constFind(element);
  return tool_tip == selected_tool_tips.cend() || *tool_tip == element->toolTip();
}

void VyxOverlayRendering::SelectGraphicalElements(double x1, double y1, const QGraphicsView* view) {
  selected_elements.clear();
  selected_tool_tips.clear();
  if (view == nullptr || view->scene() == nullptr) return;
  QGraphicsItem* item = view->scene()->itemAt(QPointF(x1, y1), view->transform());
  if (item == nullptr || item->type() == PICTURE_ITEM_TYPE) return;
  for (VyxGraphicalElement* element : *graphics_overlay->GetListOfGraphicalElements()) {
    // A second click on a selected element deselects it, and every element not hit is deselected
    // as well. If the item hit is not in the list, such as the timestamp text, all are deselected.
    if (element != item || element->isSelected()) {
      element->setSelected(false);
    } else {
      element->setSelected(true);
      selected_elements.append(element);
      selected_tool_tips.insert(element, element->toolTip());
    }
  }
}

void VyxOverlayRendering::RedrawOverlay(QGraphicsScene* scene, QString timestamp) {
  if (scene == nullptr) return;
  const QList<QGraphicsItem*> items = scene->items();
  const QSet<QGraphicsItem*> present(items.begin(), items.end());
  for (VyxGraphicalElement* element : *graphics_overlay->GetListOfGraphicalElements()) {
    // The threshold itself still counts as shown: with threshold 2, an element is in at scale 2
    // and out at 1.5.
    const bool belongs_out = element->IsHidden() || element->ScaleThreshold() > current_scale;
    const bool is_present = present.contains(element);
    if (belongs_out && is_present) {
      // The scene gives up the element without deleting it; the list keeps it for a later redraw.
      scene->removeItem(element);
    } else if (!belongs_out && !is_present) {
      scene->addItem(element);
    }
  }
  if (!timestamp.isEmpty()) replaceTimestamp(scene, timestamp);
}

void VyxOverlayRendering::replaceTimestamp(QGraphicsScene* scene, const QString& timestamp) {
  // This object's address is the mark, so renderings that share a scene replace only their own
  // timestamps.
  const QVariant marker = QVariant::fromValue(reinterpret_cast<quintptr>(this));
  // The loop runs over a copy of the scene's item list, so deleting an item, which also takes it
  // out of the scene, does not disturb it.
  for (QGraphicsItem* item : scene->items()) {
    if (item->data(TIMESTAMP_KEY) == marker) delete item;
  }
  // The text is not added to the overlay list, so it gets no id and RemoveGraphicalElements does
  // not reach it; the scene owns it.
  VyxGraphicalElementText* text =
      new VyxGraphicalElementText(VyxGraphicalElementProperties(), TIMESTAMP_X, TIMESTAMP_Y, timestamp);
  text->setData(TIMESTAMP_KEY, marker);
  scene->addItem(text);
}
