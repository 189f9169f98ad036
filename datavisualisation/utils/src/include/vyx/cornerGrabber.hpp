#ifndef VYX_CORNER_GRABBER_HPP
#define VYX_CORNER_GRABBER_HPP

#include <QColor>
#include <QGraphicsItem>
#include <QPen>

// Side of a drag handle in screen pixels.
const int VYX_CORNER_GRABBER_SIZE = 8;

class QGraphicsSceneDragDropEvent;
class QGraphicsSceneHoverEvent;
class QGraphicsSceneMouseEvent;

// A small green square that an editable overlay element places on a corner or end point. It keeps
// its size on the screen at every zoom; the owning element drags it through its scene event filter.
class CornerGrabber : public QGraphicsItem {
 public:
  enum : unsigned { CG_MOUSE_RELEASED = 0, CG_MOUSE_DOWN = 1, CG_MOUSE_MOVING = 2 };

  explicit CornerGrabber(QGraphicsItem* parent = nullptr, int corner = 0);
  ~CornerGrabber() override;

  int GetCorner();
  void SetMouseState(int state);
  int GetMouseState();

  // Position of the last press in the handle's coordinates, written by the owning element.
  qreal mouse_down_x;
  qreal mouse_down_y;

 private:
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  virtual void mouseMoveEvent(QGraphicsSceneDragDropEvent* event);
  virtual void mousePressEvent(QGraphicsSceneDragDropEvent* event);

  QColor outter_border_color;
  QPen outter_border_pen;
  qreal width;
  qreal height;
  int corner;
  int mouse_button_state;
};

#endif
