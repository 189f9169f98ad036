// Cursor info and magnifier for known pixels of a file with world coordinates; cube plane steps.
#include <QSignalSpy>
#include <QTest>

#include <QCursor>
#include <QLabel>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ImageWidgetFixture.h"
#include "vyx/dialogs/vyxDialogIds.hpp"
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
  // Image pixel (x, y) is the scene pixel from canvas point (x - 1, 3 - y) to (x, 4 - y).
  void HoverCanvas(double x, double y) { QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(x, y))); }
};

TEST_F(ImageWidgetCursor, InfoGivesPixelValueAndSkyPosition) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  HoverCanvas(1.5, 1.5);  // image pixel (2, 2), the reference pixel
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

// Anywhere on a shown pixel the four values are those of that pixel's centre: image pixel (x, y)
// lies right of and above the canvas point (x - 1, 4 - y).
TEST_F(ImageWidgetCursor, InfoIsThatOfThePixelCentreAtEveryPointOfThePixel) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  const struct { int x, y; } pixels[] = {{2, 2}, {1, 1}, {4, 3}, {3, 1}};
  // Fractions right of and above the centre's canvas point: the rest of the pixel at scale 16.
  const double offsets[][2] = {{0.3, 0.3}, {0.7, 0.2}, {0.2, 0.8}, {0.85, 0.9}, {0.5, 0.5}};
  for (const auto& pixel : pixels) {
    const double left = pixel.x - 1;
    const double bottom = 4 - pixel.y;
    HoverCanvas(left + 0.5, bottom - 0.5);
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

// A pointer resting on the picture reads the new image's pixel when one is loaded, and the
// magnifier shows the new picture, without a move.
TEST_F(ImageWidgetCursor, ARestingPointerReadsEveryNewPicture) {
  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  QSignalSpy magnified(widget.get(), &VyxImageWidget::MagnifiedImage);
  HoverPixel(2, 2);
  ASSERT_FALSE(info.isEmpty());
  EXPECT_EQ(InfoText(info.last()), "2 2 25 10:00:00.000 -30:00:00.000");

  widget->AttachDataFile(QString::fromStdString(WriteImage("other.fits", 4, 3, Ramp(12, 100, 1))));
  EXPECT_EQ(InfoText(info.last()), "2 2 105  ") << "(2, 2) of the ramp from 100, no sky position";
  // The cursor's pixel, from 64 on after the 16 pixels before it at the magnifier's factor 4.
  const auto centre = [&magnified] { return magnified.last().at(0).value<QImage>().pixel(65, 65) | 0xFF000000u; };
  EXPECT_EQ(centre(), ShownPixel(2, 2, 3));
  const QRgb before = centre();
  widget->SetCutValues(90, 200);
  EXPECT_NE(centre(), before) << "new cut levels, new colours";
  EXPECT_EQ(centre(), ShownPixel(2, 2, 3));

  // A pointer elsewhere reads nothing new.
  QCursor::setPos(widget->mapToGlobal(QPoint(widget->width() + 40, widget->height() + 40)));
  QCoreApplication::processEvents();
  const int readings = info.count();
  widget->SetCutValues(100, 114);
  EXPECT_EQ(info.count(), readings);
}

// One of the eight orientations of the picture: quarter turns after a mirror of the image's x axis.
struct Orientation {
  int quarters;
  bool mirrored;
};

std::vector<Orientation> AllOrientations() {
  std::vector<Orientation> all;
  for (bool mirrored : {false, true}) {
    for (int quarters = 0; quarters < 4; ++quarters) all.push_back({quarters, mirrored});
  }
  return all;
}

std::string OrientationName(const Orientation& orientation) {
  return "Turn" + std::to_string(orientation.quarters * 90) + (orientation.mirrored ? "Mirrored" : "");
}

// The widget with an image file in an orientation, and the pointer's readings.
class OrientedCursor : public ImageWidgetFixture {
 protected:
  void Show(const std::string& file, double low, double high, const Orientation& orientation) {
    widget->AttachDataFile(QString::fromStdString(file));
    widget->SetCutValues(low, high);
    widget->FlipImage(orientation.mirrored, false);
    widget->RotateImage(90 * orientation.quarters);
  }
  // "x y value" of a payload (value: the entry named so).
  static std::string Named(const QVariantMap& payload, const char* value) {
    return QString("%1 %2 %3")
        .arg(payload.value("x").toDouble())
        .arg(payload.value("y").toDouble())
        .arg(payload.value(value).toDouble())
        .toStdString();
  }
  // The last payload the widget sent under key.
  static QVariantMap LastSent(const QSignalSpy& sent, const QString& key) {
    for (int i = sent.count() - 1; i >= 0; --i) {
      if (sent.at(i).at(0).toString() == key) return sent.at(i).at(1).toMap();
    }
    return {};
  }
};

// A 13 x 7 image, 0 but for pixel (1, 1) = 1000, in each orientation at scale 1, 2 and 3: the
// screen pixels that show the bright pixel are found in a grab of the view, and the pointer on any
// of them reads (1, 1, 1000): the cursor, a click of the cursor pick and of the tabular region.
// Just beside them it reads another pixel.
class CursorOnTheDrawnPixel : public OrientedCursor,
                              public ::testing::WithParamInterface<std::tuple<Orientation, int>> {};

TEST_P(CursorOnTheDrawnPixel, ReadsThePixelDrawnUnderThePointer) {
  const int scale = std::get<1>(GetParam());
  std::vector<double> values(13 * 7, 0.0);
  values[0] = 1000.0;
  Show(WriteImage("one.fits", 13, 7, values), 0, 2000, std::get<0>(GetParam()));
  widget->SelectNewScale(QString::number(scale));

  const std::vector<QPoint> lit = ShownIn(Expected(1000, 0, 2000));
  ASSERT_EQ(int(lit.size()), scale * scale);
  QRect block;
  for (const QPoint& point : lit) block |= QRect(point, QSize(1, 1));
  ASSERT_EQ(block.size(), QSize(scale, scale));

  QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
  for (const QPoint& point : lit) {
    QTest::mouseMove(view->viewport(), point);
    ASSERT_FALSE(info.isEmpty());
    const QList<QVariant> last = info.last();
    EXPECT_EQ(InfoText({last.at(0), last.at(1), last.at(2)}), "1 1 1000") << "at " << point.x() << ", " << point.y();
  }
  const QPoint beside[] = {block.topLeft() - QPoint(1, 0), block.topLeft() - QPoint(0, 1),
                           block.bottomRight() + QPoint(1, 0), block.bottomRight() + QPoint(0, 1)};
  for (const QPoint& point : beside) {
    QTest::mouseMove(view->viewport(), point);
    const QList<QVariant> last = info.last();
    EXPECT_NE(InfoText({last.at(0), last.at(1)}), "1 1") << "at " << point.x() << ", " << point.y();
    EXPECT_NE(last.at(2).toDouble(), 1000.0);
  }

  QSignalSpy sent(widget.get(), &VyxImageWidget::SetChangedDialogParameter);
  widget->DialogParameterChanged(VYX_DIALOG_PICKOBJECT, VYX_DIALOG_PARAM_PICK_MODE, int(CURSOR_PICK));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, block.bottomRight());
  EXPECT_EQ(Named(LastSent(sent, VYX_DIALOG_PARAM_PICK_RETURN_VALUES), "value"), "1 1 1000");
  widget->DialogParameterChanged(VYX_DIALOG_TABULARREGION, VYX_DIALOG_PARAM_DRAW_MODE, "tabular");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, block.topLeft());
  EXPECT_EQ(Named(LastSent(sent, VYX_DIALOG_PARAM_TABULAR_REGION_DATA), "max"), "1 1 1000");
}

INSTANTIATE_TEST_SUITE_P(EightOrientationsThreeScales, CursorOnTheDrawnPixel,
                         ::testing::Combine(::testing::ValuesIn(AllOrientations()), ::testing::Values(1, 2, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<Orientation, int>>& view) {
                           return OrientationName(std::get<0>(view.param)) + "Scale" +
                                  std::to_string(std::get<1>(view.param));
                         });

// Reduced, a screen pixel shows one of the pixels under it: the cursor reads the one shown, for
// every screen pixel of the picture. Each pixel of the 13 x 7 ramp has a colour of its own.
class CursorOnAReducedView : public OrientedCursor, public ::testing::WithParamInterface<Orientation> {};

TEST_P(CursorOnAReducedView, ReadsThePixelShown) {
  Show(WriteImage("ramp.fits", 13, 7, Ramp(91, 0, 2)), 0, 182, GetParam());
  for (const char* scale : {"1/2", "1/3"}) {
    SCOPED_TRACE(scale);
    widget->SelectNewScale(scale);
    const QImage shown = view->viewport()->grab().toImage();
    const QRect picture = view->mapFromScene(view->sceneRect()).boundingRect() & shown.rect();
    QSignalSpy info(widget.get(), &VyxImageWidget::CursorInfo);
    int read = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
      for (int x = picture.left(); x <= picture.right(); ++x) {
        QTest::mouseMove(view->viewport(), QPoint(x, y));
        if (info.isEmpty() || std::isnan(info.last().at(2).toDouble())) continue;
        ++read;
        EXPECT_EQ(shown.pixel(x, y) | 0xFF000000u, Expected(info.last().at(2).toDouble(), 0, 182))
            << "at " << x << ", " << y << ": " << InfoText(info.last());
      }
    }
    EXPECT_GE(read, 8) << "the screen pixels of the picture";
  }
}

INSTANTIATE_TEST_SUITE_P(EightOrientations, CursorOnAReducedView, ::testing::ValuesIn(AllOrientations()),
                         [](const ::testing::TestParamInfo<Orientation>& view) { return OrientationName(view.param); });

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
