/*
 * Keeps overlay elements in the order they were added, numbers them and switches their shown flags
 * by kind, tag or id. The show and hide methods all end in SetShowHideFlags, which reads an
 * element's number back from the tool tip written by AddGraphicalElement, so the two must agree on
 * its format. Setting a flag moves nothing into or out of a scene. Removal takes the pointers out
 * of the list before it deletes the elements.
 */
#include "vyx/vyxGraphicalOverlay.hpp"

namespace {

// The id in a tool tip "<kind>: <n>": the text between the first ":" and the next one, trimmed;
// a null string when the tool tip holds no ":".
QString idOf(const QString& tool_tip) {
  const int colon = tool_tip.indexOf(QLatin1Char(':'));
  if (colon < 0) return QString();
  const QString id = tool_tip.section(QLatin1Char(':'), 1, 1).trimmed();
  // Null is reserved for a tool tip without a colon, which SetShowHideFlags tests for, so a null
  // result found after a colon is replaced.
  return id.isNull() ? QString("") : id;
}

bool takesPart(VyxGraphicalElement* element, VyxOverlayType filter) {
  return filter == VYX_OVERLAY_ALL || element->GetType() == filter;
}

}  // namespace

VyxGraphicalOverlay::VyxGraphicalOverlay() : next_index(1) {}

VyxGraphicalOverlay::~VyxGraphicalOverlay() = default;

void VyxGraphicalOverlay::AddGraphicalElement(VyxGraphicalElement* element) {
  if (element == nullptr) return;
  element->setToolTip(QString("%1: %2").arg(element->GetTypeString()).arg(next_index));
  ++next_index;
  graphical_elements.append(element);
}

void VyxGraphicalOverlay::RemoveGraphicalElement(VyxGraphicalElement* element) {
  // Every entry of an element added twice goes, so that none is left pointing at freed memory.
  if (graphical_elements.removeAll(element) == 0) return;
  delete element;
}

void VyxGraphicalOverlay::RemoveElementsOfType(VyxOverlayType type) {
  QList<VyxGraphicalElement*> removed;  // last first, each element once
  for (int i = graphical_elements.size() - 1; i >= 0; --i) {
    VyxGraphicalElement* element = graphical_elements[i];
    // The contains check keeps an element listed twice from being deleted twice: the list a, b, a
    // is collected as a, b.
    if (takesPart(element, type) && !removed.contains(element)) removed.append(element);
  }
  // All pointers leave the list before the first delete, so the list never holds a deleted
  // element.
  for (VyxGraphicalElement* element : removed) graphical_elements.removeAll(element);
  for (VyxGraphicalElement* element : removed) delete element;
}

QList<VyxGraphicalElement*>* VyxGraphicalOverlay::GetListOfGraphicalElements() { return &graphical_elements; }

QList<VyxGraphicalElement*> VyxGraphicalOverlay::GetElementByTag(QString tag) const {
  QList<VyxGraphicalElement*> tagged;
  for (VyxGraphicalElement* element : graphical_elements) {
    if (tag.isEmpty() || element->GetTag() == tag) tagged.append(element);
  }
  return tagged;
}

QStringList VyxGraphicalOverlay::GetListOfElementIDs() const {
  QStringList ids;
  for (VyxGraphicalElement* element : graphical_elements) ids.append(element->toolTip());
  return ids;
}

void VyxGraphicalOverlay::ShowAllElements() const { SetShowHideFlags(VYX_OVERLAY_ALL, true, "", false, ""); }

void VyxGraphicalOverlay::HideAllElements() const { SetShowHideFlags(VYX_OVERLAY_ALL, false, "", false, ""); }

void VyxGraphicalOverlay::ShowElementsOfType(VyxOverlayType type, bool showIds, QString id_list) const {
  SetShowHideFlags(type, true, "", showIds, id_list);
}

void VyxGraphicalOverlay::HideElementsOfType(VyxOverlayType type) const {
  SetShowHideFlags(type, false, "", false, "");
}

void VyxGraphicalOverlay::ShowElementsOfTag(QString tag) const {
  SetShowHideFlags(VYX_OVERLAY_ALL, true, tag, false, "");
}

void VyxGraphicalOverlay::HideElementsOfTag(QString tag) const {
  SetShowHideFlags(VYX_OVERLAY_ALL, false, tag, false, "");
}

void VyxGraphicalOverlay::SetShowHideFlags(VyxOverlayType ovltype, bool show, QString tag, bool showIds,
                                           QString id_list) const {
  const QString trimmed_ids = id_list.trimmed();
  const bool by_ids = showIds && !trimmed_ids.isEmpty();
  // Ids are later compared as whole words: "1 12" matches elements 1 and 12 but not 2. A doubled
  // space only adds an empty entry.
  const QStringList ids = by_ids ? trimmed_ids.split(QLatin1Char(' ')) : QStringList();
  for (VyxGraphicalElement* element : graphical_elements) {
    if (!takesPart(element, ovltype)) continue;
    // A tag takes precedence over ids, and elements with another tag keep the flag they had.
    if (!tag.isEmpty()) {
      if (element->GetTag() == tag) element->SetShowFlag(show);
    } else if (by_ids) {
      const QString id = idOf(element->toolTip());
      // Unlike the tag case, unlisted elements are changed too: showing "1 3" hides element 2.
      element->SetShowFlag(show && !id.isNull() && ids.contains(id));
    } else {
      element->SetShowFlag(show);
    }
  }
}
