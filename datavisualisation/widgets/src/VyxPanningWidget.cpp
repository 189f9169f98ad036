/*
 * Draws a small overview of the whole image with a green frame around the part visible in the
 * image view, and turns clicks and drags into requests to centre the view elsewhere. SetImage
 * supplies the thumbnail and ImageWidgetViewChanged the visible part, both in scene pixels.
 * Painting and mouse handling share sceneArea, so a click lands on the spot that is drawn there.
 */
#include "vyx/widgets/vyxPanningWidget.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The thumbnail is kept at most this size; it is drawn scaled into the widget.
const QSize THUMBNAIL_BOUND(256, 256);
}  // namespace

VyxPanningWidget::VyxPanningWidget(QWidget* parent) : VyxWidget(parent) {
  setMinimumSize(32, 32);
  setMouseTracking(false);
}

VyxPanningWidget::~VyxPanningWidget() = default;

QSize VyxPanningWidget::sizeHint() const { return QSize(150, 150); }

void VyxPanningWidget::SetImage(const QImage* const image, const QTransform&, const bool, const double) {
  // Clearing the size as well makes sceneArea empty, so only the black background is painted and
  // clicks are ignored.
  if (image == nullptr || image->isNull()) {
    thumbnail = QImage();
    scene_size = QSize();
  } else {
    scene_size = image->size();
    thumbnail = image->scaled(THUMBNAIL_BOUND, Qt::KeepAspectRatio, Qt::FastTransformation);
  }
  update();
}

void VyxPanningWidget::ImageWidgetViewChanged(QRectF visible, int width, int height) {
  visible_rect = visible;
  // A size without area keeps the one known before.
  if (width > 0 && height > 0) scene_size = QSize(width, height);
  update();
}

QRectF VyxPanningWidget::sceneArea() const {
  if (scene_size.isEmpty()) return QRectF();
  // Fits the scene into the widget and centres it: a 200 x 100 scene in a 150 x 150 widget gives
  // 150 x 75, starting at (0, 37.5).
  const QSizeF fitted = QSizeF(scene_size).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
}

void VyxPanningWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QRectF area = sceneArea();
  if (area.isEmpty()) return;
  if (!thumbnail.isNull()) painter.drawImage(area, thumbnail);
  if (visible_rect.isEmpty()) return;
  // One factor serves both directions because the aspect ratio is kept.
  const double scale = area.width() / scene_size.width();
  const QRectF frame(area.left() + visible_rect.left() * scale, area.top() + visible_rect.top() * scale,
                     visible_rect.width() * scale, visible_rect.height() * scale);
  painter.setPen(QPen(QColor(0, 255, 0), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame.intersected(area).adjusted(0, 0, -1, -1));
}

void VyxPanningWidget::requestCentre(const QPointF& widget_point) {
  const QRectF area = sceneArea();
  if (area.isEmpty()) return;
  const double scale = scene_size.width() / area.width();
  // Clamping sends a click in the black margin to the nearest image edge. With the 200 x 100 scene
  // above, x = 75 gives 75 * 200 / 150 = 100.
  const double x = std::max(0.0, std::min(double(scene_size.width()), (widget_point.x() - area.left()) * scale));
  const double y = std::max(0.0, std::min(double(scene_size.height()), (widget_point.y() - area.top()) * scale));
  emit UpdatePosition(x, y);
}

void VyxPanningWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) requestCentre(event->localPos());
}

void VyxPanningWidget::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons().testFlag(Qt::LeftButton)) requestCentre(event->localPos());
}
