#ifndef VYX_PANNING_WIDGET_HPP
#define VYX_PANNING_WIDGET_HPP

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "vyx/widgets/vyxWidget.hpp"

// A thumbnail of the whole picture with the image widget's visible part framed. A click or drag
// asks the image widget to centre on that point (scene coordinates).
class VyxPanningWidget : public VyxWidget {
  Q_OBJECT

 public:
  explicit VyxPanningWidget(QWidget* parent = nullptr);
  ~VyxPanningWidget() override;

  QSize sizeHint() const override;

 public slots:
  // Called directly on the emitting thread: copies a thumbnail and schedules a repaint only.
  void SetImage(const QImage* const image, const QTransform& transform, const bool flipped, const double angle);
  void ImageWidgetViewChanged(QRectF visible, int width, int height);

 signals:
  void UpdatePosition(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Where the scene is drawn inside the widget, aspect ratio kept.
  QRectF sceneArea() const;
  void requestCentre(const QPointF& widget_point);

  QImage thumbnail;
  QSize scene_size;
  QRectF visible_rect;
};

#endif
