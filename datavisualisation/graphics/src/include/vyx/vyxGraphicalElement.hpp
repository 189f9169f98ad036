#ifndef VYX_GRAPHICAL_ELEMENT_HPP
#define VYX_GRAPHICAL_ELEMENT_HPP

#include <QGraphicsItem>
#include <QString>

#include "vyx/vyxGraphicalElementProperties.hpp"
#include "vyx/vyxOverlayType.hpp"

// Abstract overlay element: a selectable graphics item with its own copy of the drawing
// properties. Each kind sets its kind, reports type() UserType + kind and draws in DrawElement.
class VyxGraphicalElement : public QGraphicsItem {
 public:
  explicit VyxGraphicalElement(VyxGraphicalElementProperties element_properties);
  ~VyxGraphicalElement() override;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  virtual void DrawElement(QPainter* painter) = 0;
  virtual bool IsHidden();
  virtual float ScaleThreshold();
  // Stores the shown flag; the next redraw of the overlay acts on it.
  virtual void SetShowFlag(bool show);
  virtual VyxOverlayType GetType();
  // Display name of the kind; empty outside 0..10.
  virtual QString GetTypeString();
  virtual QString GetTag();

 protected:
  VyxGraphicalElementProperties element_properties;
  // Set by each kind; a kind defined elsewhere that sets nothing reports VYX_OVERLAY_ALL.
  VyxOverlayType element_type;
};

#endif
