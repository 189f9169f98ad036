#ifndef VYX_GRAPHICS_VIEW_HPP
#define VYX_GRAPHICS_VIEW_HPP

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "vyx/vyxGraphicalElementProperties.hpp"

class QRubberBand;

// The drawing state of an image view: the draw mode ("" for none; "line", "ellipse", "rectangle",
// "cross", "text"; or "statistic", "slit", "refline", "distance", "pick", "tabular", "mark"), the
// gesture's start and end points, the element properties and the text.
class VyxGraphicsViewDraw {
 public:
  VyxGraphicsViewDraw();

  void Reset();
  void set_DrawMode(const QString& mode) { draw_mode = mode; }
  QString get_DrawMode() const { return draw_mode; }
  void set_StartPoint(const QPointF& point) { start_point = point; }
  QPointF get_StartPoint() const { return start_point; }
  void set_EndPoint(const QPointF& point) { end_point = point; }
  QPointF get_EndPoint() const { return end_point; }
  void set_Properties(const VyxGraphicalElementProperties& properties) { element_properties = properties; }
  VyxGraphicalElementProperties get_Properties() const { return element_properties; }
  void set_Text(const QString& in_text) { text = in_text; }
  QString get_Text() const { return text; }

 private:
  QString draw_mode;
  QPointF start_point;
  QPointF end_point;
  VyxGraphicalElementProperties element_properties;
  QString text;
};

// The image widget's view. It tracks the mouse and reports, in scene coordinates (those of the
// centre of the screen pixel under the pointer): a finished left drag in a draw mode (with a rubber
// band while dragging), clicks, moves, wheel steps, view changes (scroll, resize, middle-button pan)
// and the Delete, Return and Esc keys. A left drag that starts
// on an element's drag handle goes to the scene and is reported when it ends: any handle without a
// draw mode, a statistics rectangle's in "statistic", a reference line's in "refline" and "distance".
class VyxGraphicsView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit VyxGraphicsView(QWidget* parent = nullptr);
  ~VyxGraphicsView() override;

  VyxGraphicsViewDraw* GetDraw();
  // Reports the pointer resting on the view as a move (SceneMouseMoved), for when what lies under
  // it changed without one; nothing when the pointer is elsewhere.
  void ReportPointerPosition();

 signals:
  void GestureFinished(QString mode, QPointF start, QPointF end);
  void HandleDragFinished();
  void SceneClicked(QPointF point);
  void SceneMouseMoved(QPointF point);
  void WheelSteps(int steps, QPointF point);
  void ViewChanged();
  void DeleteRequested();
  void FinishRequested();
  void CancelRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The scene point shown at the centre of a viewport pixel.
  QPointF sceneAt(const QPoint& position) const;
  bool drawing() const;
  bool onHandle(const QPoint& position) const;

  VyxGraphicsViewDraw draw;
  QRubberBand* rubber_band;
  QPoint press_position;
  QPoint pan_position;
  bool dragging;
  bool handle_drag;  // the left press went to a drag handle
  bool panning;
  int wheel_remainder;
};

#endif
