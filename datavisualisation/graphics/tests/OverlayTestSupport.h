#ifndef VYX_GRAPHICS_TESTS_OVERLAY_TEST_SUPPORT_H
#define VYX_GRAPHICS_TESTS_OVERLAY_TEST_SUPPORT_H

// Offscreen painting of scenes and pixel queries for the overlay tests.

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <functional>

#include "vyx/vyxGraphicalElement.hpp"

namespace vyx_test {

const QRgb BLACK = qRgb(0, 0, 0);
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb GREEN = qRgb(0, 255, 0);

// The scene area from (0, 0) painted at the view scale into a side x side picture on black.
inline QImage RenderScene(QGraphicsScene& scene, double scale, int side = 200) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(BLACK);
  QPainter painter(&image);
  scene.render(&painter, QRectF(0, 0, side, side), QRectF(0, 0, side / scale, side / scale));
  return image;
}

// Bounding box of the pixels of the picture area that satisfy the test (a null rectangle if none).
inline QRect BoxOf(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
  QRect box;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

inline std::function<bool(QRgb)> Is(QRgb colour) {
  return [colour](QRgb pixel) { return pixel == colour; };
}

inline std::function<bool(QRgb)> IsNot(QRgb colour) {
  return [colour](QRgb pixel) { return pixel != colour; };
}

// An element kind of its own that counts its destructions.
class CountingElement : public VyxGraphicalElement {
 public:
  CountingElement(VyxOverlayType kind, std::function<void(CountingElement*)> on_delete)
      : VyxGraphicalElement(VyxGraphicalElementProperties()), on_delete_(std::move(on_delete)) {
    element_type = kind;
  }
  ~CountingElement() override { on_delete_(this); }
  QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
  int type() const override { return UserType + element_type; }
  void DrawElement(QPainter*) override {}

 private:
  std::function<void(CountingElement*)> on_delete_;
};

}  // namespace vyx_test

#endif
