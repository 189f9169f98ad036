#ifndef VYX_GRAPHICAL_ELEMENT_REF_LINE_HPP
#define VYX_GRAPHICAL_ELEMENT_REF_LINE_HPP

#include <QPointF>

#include "vyx/cornerGrabber.hpp"
#include "vyx/vyxGraphicalElement.hpp"

class QGraphicsScene;

// A line with an arrow head at its end point and a drag handle at each end; pen and handles keep
// their screen size. Dragging a handle moves its end point.
class VyxGraphicalElementRefLine : public VyxGraphicalElement {
 public:
  VyxGraphicalElementRefLine(VyxGraphicalElementProperties element_properties, double x1, double y1, double x2,
                             double y2);
  ~VyxGraphicalElementRefLine() override;

  QPointF Start();
  QPointF End();
  // Stores both points (no repaint).
  void ReDrawLine(QPointF start, QPointF end);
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
  CornerGrabber* corners[2];
  bool installed_event_filters;

 private:
  bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
  bool HandleEvent(CornerGrabber* corner, QEvent* event) const;
};

#endif
