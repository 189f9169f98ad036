#ifndef VYX_GRAPHICAL_ELEMENT_STAT_RECTANGLE_HPP
#define VYX_GRAPHICAL_ELEMENT_STAT_RECTANGLE_HPP

#include <QPointF>

#include "vyx/cornerGrabber.hpp"
#include "vyx/vyxGraphicalElement.hpp"

class QGraphicsScene;

// A rectangle from (x1, y1) to (x2, y2) with a drag handle at each corner (0 at (x1, y1), 1 at
// (x2, y1), 2 at (x2, y2), 3 at (x1, y2)); pen and handles keep their screen size.
class VyxGraphicalElementStatRectangle : public VyxGraphicalElement {
 public:
  VyxGraphicalElementStatRectangle(VyxGraphicalElementProperties element_properties, double x1, double y1, double x2,
                                   double y2);
  ~VyxGraphicalElementStatRectangle() override;

  QPointF Start();
  QPointF UpperRight();
  QPointF End();
  QPointF LowerLeft();
  // Stores (x1, y1) and (x2, y2) (no repaint).
  void ReDrawRectangle(QPointF start, QPointF end);
  // Adds the handles to the scene; the next paint installs the filters again.
  void RedrawCorners(QGraphicsScene* scene);
  void ResetEventFilter();

  // (x1, y1, x2 - x1, y2 - y1), not normalised.
  QRectF boundingRect() const override;
  int type() const override;
  void DrawElement(QPainter* painter) override;

 protected:
  // A new scene drops the handles' filters: the next paint installs them again.
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

  double x1;
  double y1;
  double x2;
  double y2;
  CornerGrabber* corners[4];
  bool installed_event_filters;

 private:
  bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
  bool HandleEvent(CornerGrabber* corner, QEvent* event) const;
  // Places the handles 3 item units up and left of their corners (until the next paint).
  void SetCornerPositions() const;
};

#endif
