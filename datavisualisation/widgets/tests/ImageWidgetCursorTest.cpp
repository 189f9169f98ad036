// Cursor info and magnifier for known pixels of a file with world coordinates; cube plane steps.
#include <QSignalSpy>
#include <QTest>

#include <QLabel>

#include <cmath>
#include <string>

#include "ImageWidgetFixture.h"
#include "vyx/widgets/vyxCursorInfoWidget.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;

class ImageWidgetCursor : public ImageWidgetFixture {
 protected:
  void SetUp() override {
    // Reference pixel (2, 2) at RA 150 deg, Dec -30 deg.
    widget->AttachDataFile(QString::fromStdString(WriteImage("wcs.fits", 4, 3, Ramp(12, 20, 1),
                                                             {{"CTYPE1", "RA---TAN"},
                                                              {"CTYPE2", "DEC--TAN"},
                                                              {"CRPIX1", 2.0},
                                                              {"CRPIX2", 2.0},
                                                              {"CRVAL1", 150.0},
                                                              {"CRVAL2", -30.0},
                                                              {"CD1_1", -1e-4},
                                                              {"CD1_2", 0.0},
                                                              {"CD2_1", 0.0},
                                                              {"CD2_2", 1e-4}})));
    widget->SetCutValues(20, 31);
    widget->SelectNewScale("16");
  }
  // Moves the mouse onto the centre of image pixel (x, y).
  void HoverPixel(int x, int y) { HoverCanvas(x - 0.5, 3 - y + 0.5); }
  // Image position (x, y) is canvas point (x - 1, 4 - y).
  void HoverCanvas(double x, double y) { QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(x, y))); }
};

TEST_F(ImageWidgetCursor, InfoGivesPixelValueAndSkyPosition) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  HoverCanvas(1.0, 2.0);  // image position (2, 2), the reference pixel
  ASSERT_GE(info.count(), 1);
  QList<QVariant> last = info.last();
  EXPECT_EQ(last.at(0).toDouble(), 2);
  EXPECT_EQ(last.at(1).toDouble(), 2);
  EXPECT_EQ(last.at(2).toDouble(), 25) << "row 2, column 2 of the ramp from 20";
  EXPECT_EQ(last.at(3).toString(), "10:00:00.000");
  EXPECT_EQ(last.at(4).toString(), "-30:00:00.000");

  HoverPixel(4, 3);
  last = info.last();
  EXPECT_EQ(last.at(0).toDouble(), 4);
  EXPECT_EQ(last.at(1).toDouble(), 3);
  EXPECT_EQ(last.at(2).toDouble(), 31);
}

// Beside the image there is no pixel: the position is given, the value is not (NaN), and the cursor
// panel shows none.
TEST_F(ImageWidgetCursor, OffTheImageThereIsNoValue) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  VyxCursorInfoWidget panel;
  QObject::connect(widget.get(), &VyxImageWidget::CursorInfo, &panel, &VyxCursorInfoWidget::CursorInfo);
  const struct {
    double x, y;
    int pixel_x;
  } points[] = {{-2.5, 1.5, -2}, {5.5, 1.5, 6}, {1.5, -1.5, 2}, {1.5, 4.5, 2}};
  for (const auto& point : points) {
    SCOPED_TRACE(std::to_string(point.x) + " " + std::to_string(point.y));
    HoverCanvas(point.x, point.y);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.last().at(0).toDouble(), point.pixel_x);
    EXPECT_TRUE(std::isnan(info.last().at(2).toDouble())) << info.last().at(2).toDouble();
    EXPECT_EQ(panel.findChild<QLabel*>("valueLabel")->text(), "");
    EXPECT_EQ(panel.findChild<QLabel*>("xLabel")->text(), QString::number(point.pixel_x));
  }
  HoverPixel(2, 2);
  EXPECT_EQ(panel.findChild<QLabel*>("valueLabel")->text(), "25");
}

// "x y value RA Dec" of a cursor info.
std::string InfoText(const QList<QVariant>& info) {
  QStringList words;
  for (const QVariant& word : info) words.append(word.toString());
  return words.join(' ').toStdString();
}

// Anywhere on a shown pixel the four values are those of that pixel's centre, which is the canvas
// point (x - 1, 4 - y) of image pixel (x, y).
TEST_F(ImageWidgetCursor, InfoIsThatOfThePixelCentreAtEveryPointOfThePixel) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  const struct { int x, y; } pixels[] = {{2, 2}, {1, 1}, {4, 3}, {3, 1}};
  // Fractions right of and above the centre's canvas point: the rest of the pixel at scale 16.
  const double offsets[][2] = {{0.3, 0.3}, {0.7, 0.2}, {0.2, 0.8}, {0.85, 0.9}, {0.5, 0.5}};
  for (const auto& pixel : pixels) {
    const double left = pixel.x - 1;
    const double bottom = 4 - pixel.y;
    HoverCanvas(left, bottom);
    ASSERT_FALSE(info.isEmpty());
    const std::string centre = InfoText(info.last());
    const double value = 20 + (pixel.y - 1) * 4 + (pixel.x - 1);
    EXPECT_EQ(centre.rfind(QString("%1 %2 %3 ").arg(pixel.x).arg(pixel.y).arg(value).toStdString(), 0), 0u) << centre;
    for (const auto& offset : offsets) {
      HoverCanvas(left + offset[0], bottom - offset[1]);
      EXPECT_EQ(InfoText(info.last()), centre) << "at +" << offset[0] << " +" << offset[1];
    }
  }
}

TEST_F(ImageWidgetCursor, MagnifierShowsTheCropAroundTheCursor) {
  QSignalSpy magnified(widget.get(), &VyxImageWidget::MagnifiedImage);
  widget->SetMagnificationFactor("3");
  EXPECT_TRUE(log.capture.contains("Invalid magnification factor '3'"));
  widget->SetMagnificationFactor("8");
  HoverPixel(2, 2);
  ASSERT_GE(magnified.count(), 1);
  const QImage image = magnified.last().at(0).value<QImage>();
  ASSERT_EQ(image.size(), QSize(128, 128));
  // Factor 8: 16 picture pixels across, the cursor's pixel from 64 to 71 after the 8 before it.
  EXPECT_EQ(image.pixel(70, 70) | 0xFF000000u, Expected(25, 20, 31));
  EXPECT_EQ(image.pixel(78, 70) | 0xFF000000u, Expected(26, 20, 31)) << "the pixel to its right";
  EXPECT_EQ(image.pixel(70, 62) | 0xFF000000u, Expected(29, 20, 31)) << "the pixel above it";
  EXPECT_EQ(image.pixel(2, 2) | 0xFF000000u, qRgb(0, 0, 0)) << "black outside the picture";
}

class ImageWidgetCube : public ImageWidgetFixture {};

TEST_F(ImageWidgetCube, PlaneStepsClampAndShowThePlane) {
  vyx::test::FitsImage cube;
  cube.bitpix = -32;
  cube.axes = {4, 3, 3};
  cube.values = Ramp(36);  // plane p holds 12 p .. 12 p + 11
  const std::string path = dir.file("cube.fits");
  vyx::test::WriteFitsImage(path, cube);
  QSignalSpy layers(widget.get(), &VyxImageWidget::CurrentLayer);
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  widget->AttachDataFile(QString::fromStdString(path));
  widget->SelectNewScale("16");
  ASSERT_GE(layers.count(), 1);
  EXPECT_EQ(layers.last().at(0).toInt(), 0);
  EXPECT_EQ(layers.last().at(1).toInt(), 3);

  struct Step {
    bool up;
    int by;
    int plane;
  };
  const Step steps[] = {{true, 1, 1}, {true, 10, 2}, {true, 1, 2}, {false, 1, 1}, {false, 10, 0}, {false, 1, 0}};
  for (const Step& s : steps) {
    if (s.up) {
      widget->IncrementLayer(s.by);
    } else {
      widget->DecrementLayer(s.by);
    }
    EXPECT_EQ(layers.last().at(0).toInt(), s.plane);
    const double low = cuts.last().at(0).toDouble();
    const double high = cuts.last().at(1).toDouble();
    EXPECT_EQ(low, 12 * s.plane) << "min/max cuts of the plane shown";
    EXPECT_EQ(ShownPixel(2, 2, 3), Expected(12 * s.plane + 5, low, high)) << "plane " << s.plane;
  }
}

TEST_F(ImageWidgetCube, SinglePlaneImageDoesNotStep) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("flat.fits", 4, 3, Ramp(12))));
  QSignalSpy layers(widget.get(), &VyxImageWidget::CurrentLayer);
  widget->IncrementLayer(1);
  widget->DecrementLayer(1);
  EXPECT_EQ(layers.count(), 0);
}

}  // namespace
