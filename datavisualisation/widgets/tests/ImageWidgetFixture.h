#ifndef VYX_WIDGETS_TESTS_IMAGE_WIDGET_FIXTURE_H
#define VYX_WIDGETS_TESTS_IMAGE_WIDGET_FIXTURE_H

// An image widget on screen (offscreen platform) with its view, FITS files written for the test,
// and the colour the test expects for a value: the shipped "real" colour map read here, through a
// linear table between the cut levels.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/widgets/vyxGraphicsView.hpp"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx {
class ImageHandling;
}

// Reaches the widget's image handling, to feed it images from other threads.
class ImageWidgetTestAccess {
 public:
  static vyx::ImageHandling* Facade(VyxImageWidget* widget);
};

namespace vyx {
namespace test {

// The 256 colours of a colour-map file, packed as the image library packs them.
inline std::vector<QRgb> ReadColourMap(const std::string& path) {
  std::vector<QRgb> colours;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line) && colours.size() < 256) {
    std::istringstream numbers(line);
    float rgb[3] = {0, 0, 0};
    numbers >> rgb[0] >> rgb[1] >> rgb[2];
    auto channel = [](float c) { return static_cast<unsigned>(static_cast<float>(c * 255.0f)); };
    colours.push_back(qRgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2])));
  }
  return colours;
}

// A width x height 16-bit image at path; values row 1 first.
inline std::string WriteImageFile(const std::string& path, long long width, long long height,
                                  std::vector<double> values, std::vector<FitsKeyword> keywords = {}) {
  FitsImage image;
  image.bitpix = 16;
  image.axes = {width, height};
  image.values = std::move(values);
  image.keywords = std::move(keywords);
  WriteFitsImage(path, image);
  return path;
}

// The colour of value between the cut levels through a linear table and the "real" map.
inline QRgb ExpectedColour(double value, double low, double high) {
  static const std::vector<QRgb> real =
      ReadColourMap(std::string(std::getenv("VYX_OUTPUT_DIR")) + "/colourmaps/real.lut");
  double index = std::floor((value - low) / (high - low) * 255.0);
  index = std::max(0.0, std::min(255.0, index));
  return real.at(static_cast<std::size_t>(index));
}

// One render as the widget announced it: a copy of its picture and the cut levels emitted with it.
struct Render {
  QImage picture;
  double low = std::nan("");
  double high = std::nan("");
  int cut_emissions = 0;
};

// True when every pixel of a width x height image (values row 1 first) has its colour in the
// render's picture through the cut levels emitted with it (row 1 at the bottom).
inline bool ShowsThrough(const Render& render, const std::vector<double>& values, int width, int height) {
  if (render.picture.width() != width || render.picture.height() != height) return false;
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x) {
      const double value = values.at(static_cast<std::size_t>((y - 1) * width + (x - 1)));
      if ((render.picture.pixel(x - 1, height - y) | 0xFF000000u) != ExpectedColour(value, render.low, render.high)) {
        return false;
      }
    }
  }
  return true;
}

// Where points lie: their centre and the direction of their long axis (from their second moments),
// in degrees from +x towards +y, -90 to 90.
struct Spread {
  QPointF centre;
  double axis_degrees = 0.0;
};

inline Spread SpreadOf(const std::vector<QPointF>& points) {
  if (points.empty()) return {};
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (const QPointF& p : points) {
    sx += p.x();
    sy += p.y();
    sxx += p.x() * p.x();
    syy += p.y() * p.y();
    sxy += p.x() * p.y();
  }
  const double n = double(points.size());
  const QPointF centre(sx / n, sy / n);
  const double cxx = sxx / n - centre.x() * centre.x();
  const double cyy = syy / n - centre.y() * centre.y();
  const double cxy = sxy / n - centre.x() * centre.y();
  return {centre, 0.5 * std::atan2(2.0 * cxy, cxx - cyy) * 180.0 / M_PI};
}

class ImageWidgetFixture : public ::testing::Test {
 protected:
  ImageWidgetFixture() : widget(new VyxImageWidget) {
    widget->set_logger(&log.logger);
    widget->resize(320, 240);
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    view = widget->findChild<VyxGraphicsView*>("vyxGraphicsView");
    EXPECT_NE(view, nullptr);
    // The pointer starts beside the widget, wherever the test before left it.
    QCursor::setPos(widget->mapToGlobal(QPoint(widget->width() + 40, widget->height() + 40)));
    QCoreApplication::processEvents();
  }

  // A width x height 16-bit image in a file of its own; values row 1 first.
  std::string WriteImage(const std::string& name, long long width, long long height, std::vector<double> values,
                         std::vector<FitsKeyword> keywords = {}) {
    return WriteImageFile(dir.file(name), width, height, std::move(values), std::move(keywords));
  }

  // The colour of value between the cut levels through a linear table and the "real" map.
  static QRgb Expected(double value, double low, double high) { return ExpectedColour(value, low, high); }

  // Keeps a picture of a dialog as it is now for a person to look at, beside the other dialog
  // screenshots ($VYX_OUTPUT_DIR/dialog-screenshots/<platform>/on-widget-<name>.png).
  static void KeepScreenshot(QWidget* dialog, const QString& name) {
    const QString folder = QString::fromLocal8Bit(std::getenv("VYX_OUTPUT_DIR")) + "/dialog-screenshots/" +
                           QGuiApplication::platformName();
    ASSERT_TRUE(QDir().mkpath(folder));
    // As shown once the layouts have taken the last values in.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(dialog->grab().save(folder + "/on-widget-" + name + ".png"));
  }

  // The overlay elements of a kind in the view's scene.
  template <typename Element>
  QList<Element*> SceneElements() {
    QList<Element*> found;
    for (QGraphicsItem* item : view->scene()->items()) {
      if (auto* element = dynamic_cast<Element*>(item)) found.append(element);
    }
    return found;
  }

  // Appends every render of the widget to renders.
  void RecordRenders(std::vector<Render>* renders) {
    QObject::connect(widget.get(), &VyxImageWidget::UpdatedImage,
                     [renders](const QImage* const picture, const QTransform&, bool, double) {
                       renders->push_back(Render{picture->copy()});
                     });
    QObject::connect(widget.get(), &VyxImageWidget::CurrentCutValues, [renders](double low, double high) {
      if (renders->empty()) return;
      renders->back().low = low;
      renders->back().high = high;
      ++renders->back().cut_emissions;
    });
  }

  // The grabbed colour at the centre of a scene cell (canvas coordinates, top row 0).
  QRgb ShownAt(double canvas_x, double canvas_y) {
    const QImage shown = view->viewport()->grab().toImage();
    const QPoint point = view->mapFromScene(QPointF(canvas_x + 0.5, canvas_y + 0.5));
    return shown.pixel(point) | 0xFF000000u;
  }

  // The viewport pixels shown in a colour.
  std::vector<QPoint> ShownIn(QRgb colour) {
    const QImage shown = view->viewport()->grab().toImage();
    std::vector<QPoint> found;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if ((shown.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u)) found.emplace_back(x, y);
      }
    }
    return found;
  }

  // Image pixel (x, y), 1-based with row 1 at the bottom, of an image of the given height.
  QRgb ShownPixel(int x, int y, int height) { return ShownAt(x - 1, height - y); }

  TempDir dir{"widgets"};
  TestLogger log;
  std::unique_ptr<VyxImageWidget> widget;
  VyxGraphicsView* view = nullptr;
};

}  // namespace test
}  // namespace vyx

#endif
