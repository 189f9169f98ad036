#ifndef VYX_OVERLAY_RENDERING_HPP
#define VYX_OVERLAY_RENDERING_HPP

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "vyx/vyxGraphicalElement.hpp"
#include "vyx/vyxGraphicalElementProperties.hpp"
#include "vyx/vyxGraphicalOverlay.hpp"

class QGraphicsScene;
class QGraphicsView;

// The overlay of one image view: makes elements from drawing keywords, puts them into the view's
// scene or takes them out by their shown flags and scale thresholds, selects and removes them.
class VyxOverlayRendering {
 public:
  VyxOverlayRendering();
  virtual ~VyxOverlayRendering();
  VyxOverlayRendering(const VyxOverlayRendering&) = delete;
  VyxOverlayRendering& operator=(const VyxOverlayRendering&) = delete;

  VyxGraphicalOverlay* GetGraphicalOverlay();
  QStringList GetListOfElementIDs() const;
  // The view scale compared with the elements' thresholds at the next redraw.
  void SetCurrentScale(float scale);

  // One element from a drawing keyword ("line", "ellipse", "rectangle", "cross", "text", "image")
  // between the gesture's start and end points; other keywords make nothing.
  void AddGraphicalElement(const VyxGraphicalElementProperties& element_properties, double x1, double y1, double x2,
                           double y2, QString drawMode, QString text);
  // "selected_item", a kind keyword, or anything else for every element.
  void RemoveGraphicalElements(QString selection);
  // Selects the element at the scene point, or deselects it when it was selected.
  void SelectGraphicalElements(double x1, double y1, const QGraphicsView* view);
  // Adds the elements that belong in the scene, takes out those that do not; a non-empty
  // timestamp replaces this rendering's timestamp text at (10, 10).
  virtual void RedrawOverlay(QGraphicsScene* scene, QString timestamp);

 protected:
  VyxGraphicalOverlay* graphics_overlay;
  QList<VyxGraphicalElement*> selected_elements;
  float current_scale;

 private:
  void Init();
  // Drops from the selection every element that is no longer listed.
  void dropRemovedFromSelection();
  // Whether the element selected at this address is still listed, and is not a newer element that
  // took the memory of one deleted through the overlay list directly.
  bool stillListed(VyxGraphicalElement* element) const;
  void replaceTimestamp(QGraphicsScene* scene, const QString& timestamp);

  // The tool tip ("<kind>: <n>", unique in the overlay list) of each element when it was selected.
  QHash<VyxGraphicalElement*, QString> selected_tool_tips;
};

#endif
