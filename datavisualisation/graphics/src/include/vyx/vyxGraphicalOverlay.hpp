#ifndef VYX_GRAPHICAL_OVERLAY_HPP
#define VYX_GRAPHICAL_OVERLAY_HPP

#include <QList>
#include <QString>
#include <QStringList>

#include "vyx/vyxGraphicalElement.hpp"
#include "vyx/vyxOverlayType.hpp"

// The ordered overlay elements of one image view. Each added element gets the id "<kind>: <n>" as
// its tool tip, n counting from 1 and never reused. Removing an element deletes it; destroying the
// list deletes none.
class VyxGraphicalOverlay {
 public:
  VyxGraphicalOverlay();
  virtual ~VyxGraphicalOverlay();
  VyxGraphicalOverlay(const VyxGraphicalOverlay&) = delete;
  VyxGraphicalOverlay& operator=(const VyxGraphicalOverlay&) = delete;

  // Takes the element over; a null element is ignored and consumes no id.
  void AddGraphicalElement(VyxGraphicalElement* element);
  // Removes and deletes the first entry equal to the element; an unlisted element stays alive.
  void RemoveGraphicalElement(VyxGraphicalElement* element);
  // Removes and deletes the elements of the kind (every element for VYX_OVERLAY_ALL), last first.
  void RemoveElementsOfType(VyxOverlayType type);

  QList<VyxGraphicalElement*>* GetListOfGraphicalElements();
  // The elements with the tag (case-sensitive), every element for an empty tag.
  QList<VyxGraphicalElement*> GetElementByTag(QString tag) const;
  QStringList GetListOfElementIDs() const;

  void ShowAllElements() const;
  void HideAllElements() const;
  // With showIds and a non-blank id_list: shows the listed elements of the kind, hides the others.
  void ShowElementsOfType(VyxOverlayType type, bool showIds = false, QString id_list = QString("")) const;
  void HideElementsOfType(VyxOverlayType type) const;
  void ShowElementsOfTag(QString tag) const;
  void HideElementsOfTag(QString tag) const;

 protected:
  void SetShowHideFlags(VyxOverlayType ovltype, bool show, QString tag, bool showIds, QString id_list) const;

 private:
  QList<VyxGraphicalElement*> graphical_elements;
  int next_index;
};

#endif
