// Geometry and painting of the element kinds, painted offscreen on black.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "OverlayTestSupport.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/WaitUntil.h"
#include "vyx/vyxGraphicalElementCompass.hpp"
#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementEllipse.hpp"
#include "vyx/vyxGraphicalElementImage.hpp"
#include "vyx/vyxGraphicalElementLine.hpp"
#include "vyx/vyxGraphicalElementRectangle.hpp"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxGraphicalElementText.hpp"

namespace {

using vyx_test::BLACK;
using vyx_test::BoxOf;
using vyx_test::GREEN;
using vyx_test::Is;
using vyx_test::IsNot;
using vyx_test::RenderScene;
using vyx_test::WHITE;
using Properties = VyxGraphicalElementProperties;

Properties turned(float degrees) {
  Properties p;
  p.rotation_deg = degrees;
  return p;
}

TEST(ElementKinds, BoundingRectangles) {
  const Properties p;
  const struct {
    std::shared_ptr<VyxGraphicalElement> element;
    QRectF rect;
  } cases[] = {
      {std::make_shared<VyxGraphicalElementEllipse>(p, 100, 100, 10, 5), QRectF(90, 95, 20, 10)},
      {std::make_shared<VyxGraphicalElementEllipse>(p, 100, 100, -10, -5), QRectF(110, 105, -20, -10)},
      {std::make_shared<VyxGraphicalElementCross>(p, 20, 30, 5), QRectF(15, 25, 10, 10)},
      {std::make_shared<VyxGraphicalElementRectangle>(p, 10, 20, -4, 6), QRectF(10, 20, -4, 6)},
      {std::make_shared<VyxGraphicalElementLine>(p, 10, 20, 0, 5), QRectF(0, 5, 10, 15)},  // right to left
      {std::make_shared<VyxGraphicalElementImage>(p, 10, 20, 64, 32, "none.png"), QRectF(10, 20, 64, 32)},
      {std::make_shared<VyxGraphicalElementCompass>(turned(30), 50, 50, 20, 40), QRectF(50, 50, 20, 40)},
      {std::make_shared<VyxGraphicalElementSlit>(turned(90), 1.5, 2.5, 10, 2), QRectF(1.5, 2.5, 10, 2)},
      {std::make_shared<VyxGraphicalElementRefLine>(p, 10, 10, 0, 0), QRectF(10, 10, -10, -10)},
      {std::make_shared<VyxGraphicalElementStatRectangle>(p, 10, 10, 0, 0), QRectF(10, 10, -10, -10)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.element->boundingRect(), c.rect) << c.element->type();

  VyxGraphicalElementText text(p, 7, 8, "Hello");
  const QSize size = QFontMetrics(p.text_font).boundingRect("Hello").size();
  EXPECT_EQ(text.boundingRect(), QRectF(7, 8, size.width(), size.height()));
}

// The cross turns about its centre only for a positive angle; so does its hatch.
TEST(ElementKinds, CrossRotationRule) {
  const struct {
    float degrees;
    bool upright;
  } cases[] = {{0, true}, {-45, true}, {45, false}};
  for (const auto& c : cases) {
    QGraphicsScene scene;
    scene.addItem(new VyxGraphicalElementCross(turned(c.degrees), 100, 100, 40));
    const QImage image = RenderScene(scene, 1.0);
    const QRgb on_vertical_arm = image.pixel(100, 70);
    const QRgb on_diagonal = image.pixel(100 + 21, 100 - 21);
    EXPECT_EQ(on_vertical_arm == WHITE, c.upright) << c.degrees;
    EXPECT_EQ(on_diagonal == WHITE, !c.upright) << c.degrees;
  }
}

TEST(ElementKinds, SelectedCrossKeepsWhitePenAndShowsTurnedGreenHatch) {
  for (float degrees : {0.0f, 45.0f}) {
    QGraphicsScene scene;
    VyxGraphicalElementCross* cross = new VyxGraphicalElementCross(turned(degrees), 100, 100, 40);
    scene.addItem(cross);
    cross->setSelected(true);
    const QImage image = RenderScene(scene, 1.0);
    // Lines still white; the hatch is green inside the (turned) box and absent outside it.
    EXPECT_EQ(BoxOf(image, QRect(0, 0, 200, 200), Is(WHITE)).isEmpty(), false);
    const QRect green = BoxOf(image, QRect(0, 0, 200, 200), Is(GREEN));
    ASSERT_FALSE(green.isEmpty()) << degrees;
    if (degrees == 0.0f) {
      EXPECT_GE(green.left(), 59);
      EXPECT_LE(green.right(), 141);
    } else {  // the turned square reaches out to 40 * sqrt(2) from the centre
      EXPECT_LT(green.left(), 50);
      EXPECT_GT(green.right(), 150);
    }
  }
}

struct TextCase {
  double scale;
  bool with_background;
};

class TextScreenSize : public testing::TestWithParam<TextCase> {};

// The text box starts 4 screen pixels right of and below the anchor's screen position at every
// scale; the background box is 4 pixels wider than the text.
TEST_P(TextScreenSize, BoxBesideTheAnchorInScreenPixels) {
  const TextCase c = GetParam();
  Properties p;
  p.line_colour = Qt::white;
  if (c.with_background) p.fill_colour = QBrush(Qt::red);
  QGraphicsScene scene;
  VyxGraphicalElementText* text = new VyxGraphicalElementText(p, 20, 30, "Wide text");
  scene.addItem(text);
  const QImage image = RenderScene(scene, c.scale, 400);
  const QSize size = QFontMetrics(p.text_font).boundingRect("Wide text").size();
  const int left = int(20 * c.scale) + 4;
  const int top = int(30 * c.scale) + 4;
  const QRect red = BoxOf(image, image.rect(), Is(qRgb(255, 0, 0)));
  const QRect ink = BoxOf(image, image.rect(), Is(WHITE));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), left);
  EXPECT_GE(ink.top(), top);
  EXPECT_LE(ink.right(), left + size.width());
  if (c.with_background) {
    // Outline of one pixel around (left, top, w + 4, h).
    EXPECT_EQ(red.left(), left);
    EXPECT_EQ(red.top(), top);
    EXPECT_NEAR(red.width(), size.width() + 4 + 1, 1);
    EXPECT_NEAR(red.height(), size.height() + 1, 1);
  } else {
    EXPECT_TRUE(red.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextScreenSize,
                         testing::Values(TextCase{1, true}, TextCase{2, true}, TextCase{1, false}, TextCase{2, false}));

TEST(ElementKinds, CompassArmsAndLabels) {
  QGraphicsScene scene;
  scene.addItem(new VyxGraphicalElementCompass(Properties(), 100, 100, 100, 100));
  const QImage image = RenderScene(scene, 1.0);
  // East arm from (50, 100), north arm from (100, 50), both to the centre.
  EXPECT_EQ(image.pixel(75, 100), WHITE);
  EXPECT_EQ(image.pixel(100, 75), WHITE);
  EXPECT_EQ(image.pixel(125, 100), BLACK);
  EXPECT_EQ(image.pixel(100, 125), BLACK);
  // Arrow heads at the outer ends: outlined triangles 10 long, pointing outward.
  EXPECT_EQ(image.pixel(50 + 8, 100 - 5), WHITE);
  EXPECT_EQ(image.pixel(100 - 5, 50 + 8), WHITE);
  // "E" centred on (35, 100), "N" on (100, 35).
  const QRect east = BoxOf(image, QRect(15, 80, 30, 40), Is(WHITE));
  const QRect north = BoxOf(image, QRect(80, 15, 40, 30), Is(WHITE));
  ASSERT_FALSE(east.isEmpty());
  ASSERT_FALSE(north.isEmpty());
  EXPECT_NEAR(east.center().x(), 35, 2);
  EXPECT_NEAR(east.center().y(), 100, 4);
  EXPECT_NEAR(north.center().x(), 100, 2);
  EXPECT_NEAR(north.center().y(), 35, 4);
}

TEST(ElementKinds, CompassLabelsKeepScreenSizeAndCanBeReplaced) {
  for (double scale : {1.0, 2.0}) {
    QGraphicsScene scene;
    VyxGraphicalElementCompass* compass = new VyxGraphicalElementCompass(Properties(), 150, 100, 200, 200);
    compass->SetFirstAxisLabel("Up");
    compass->SetSecondAxisLabel("Left");
    scene.addItem(compass);
    const QImage image = RenderScene(scene, scale, 400);
    const QFontMetrics metrics(Properties().text_font);
    // "Left" centred on the screen image of (150 - 130, 100), left of the arm's end at x 50.
    const QRect left = BoxOf(image, QRect(0, int(100 * scale) - 15, int(50 * scale) - 8, 30), Is(WHITE));
    ASSERT_FALSE(left.isEmpty()) << scale;
    EXPECT_NEAR(left.center().x(), 20 * scale, 2) << scale;
    EXPECT_NEAR(left.width(), metrics.boundingRect("Left").width(), 3) << scale;
  }
}

TEST(ElementKinds, SlitTurnedByNinetyDegrees) {
  QGraphicsScene scene;
  scene.addItem(new VyxGraphicalElementSlit(turned(90), 50, 50, 40, 8));
  const QImage image = RenderScene(scene, 1.0);
  // The long centre line runs from (50, 30) to (50, 70); nothing is left of the horizontal one.
  EXPECT_EQ(image.pixel(50, 33), WHITE);
  EXPECT_EQ(image.pixel(50, 67), WHITE);
  EXPECT_EQ(image.pixel(35, 50), BLACK);
  const QRect box = BoxOf(image, image.rect(), Is(WHITE));
  EXPECT_NEAR(box.top(), 30, 1);
  EXPECT_NEAR(box.bottom(), 70, 1);
  EXPECT_NEAR(box.left(), 46, 1);
  EXPECT_NEAR(box.right(), 54, 1);
}

TEST(ElementKinds, EllipseAndRectangleWithFill) {
  Properties p;
  p.fill_colour = QBrush(Qt::blue);
  QGraphicsScene scene;
  scene.addItem(new VyxGraphicalElementEllipse(p, 50, 50, 20, 10));
  scene.addItem(new VyxGraphicalElementRectangle(p, 120, 120, -30, -20));  // drawn from the other corner
  const QImage image = RenderScene(scene, 1.0);
  EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(50, 40), WHITE);
  EXPECT_EQ(image.pixel(50, 35), BLACK);
  EXPECT_EQ(image.pixel(105, 110), qRgb(0, 0, 255));
  EXPECT_EQ(BoxOf(image, QRect(85, 95, 40, 30), IsNot(BLACK)), QRect(89, 99, 32, 22));
}

// A picture of four colours (red, green / blue, white), written as PNG.
void writePicture(const QString& path, QRgb top_left, const char* format = "PNG") {
  QImage picture(2, 2, QImage::Format_ARGB32);
  picture.setPixel(0, 0, top_left);
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 255));
  ASSERT_TRUE(picture.save(path, format));
}

TEST(ElementKinds, PictureStretchedToItsBoxAndMissingFileDrawsOnlyTheHatch) {
  vyx::test::TempDir dir;
  const QString path = QString::fromStdString(dir.file("p.png"));
  writePicture(path, qRgb(255, 0, 0));
  QGraphicsScene scene;
  scene.addItem(new VyxGraphicalElementImage(Properties(), 10, 20, 64, 32, path));
  VyxGraphicalElementImage* missing =
      new VyxGraphicalElementImage(Properties(), 100, 100, 40, 40, QString::fromStdString(dir.file("gone.png")));
  scene.addItem(missing);
  missing->setSelected(true);
  const QImage image = RenderScene(scene, 1.0);
  EXPECT_EQ(image.pixel(10 + 16, 20 + 8), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10 + 48, 20 + 8), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(10 + 16, 20 + 24), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(10 + 63, 20 + 31), WHITE);
  EXPECT_EQ(image.pixel(10 + 65, 20 + 8), BLACK);
  // Only the hatch: green lines and the lighter outline over (100, 100, 40, 40), nothing else.
  const QRect drawn = BoxOf(image, QRect(90, 90, 60, 60), IsNot(BLACK));
  EXPECT_EQ(drawn, QRect(99, 99, 42, 42));
  EXPECT_FALSE(BoxOf(image, QRect(102, 102, 36, 36), Is(GREEN)).isEmpty());
}

struct stat StatOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info;
}

void SetModificationTime(const QString& path, const timespec& modified) {
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Kernels may stamp file changes from a coarse clock: waits until it has passed the file's last
// change, as it has for a copy made later.
void WaitPastLastChange(const QString& path) {
  const timespec changed = StatOf(path).st_ctim;
  ASSERT_TRUE(vyx::test::WaitUntil(
      [&changed] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec > changed.tv_sec || (now.tv_sec == changed.tv_sec && now.tv_nsec > changed.tv_nsec);
      },
      std::chrono::seconds(5), std::chrono::milliseconds(1)));
}

// Ways to put the picture at replacement in place of the one at path, which has the same size.
void RewriteInPlaceKeepingTheTime(const QString& path, const QString& replacement) {  // cp -p onto it
  WaitPastLastChange(path);
  const timespec modified = StatOf(path).st_mtim;
  QFile source(replacement);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QFile target(path);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(target.write(source.readAll()), source.size());
  target.close();
  SetModificationTime(path, modified);
  ASSERT_EQ(StatOf(path).st_mtim.tv_nsec, modified.tv_nsec);
}

void RenameOverKeepingTheTime(const QString& path, const QString& replacement) {  // a copy moved in
  SetModificationTime(replacement, StatOf(path).st_mtim);
  ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
}

void RewriteInPlaceLater(const QString& path, const QString& replacement) {
  timespec later = StatOf(path).st_mtim;
  later.tv_sec += 5;
  RewriteInPlaceKeepingTheTime(path, replacement);
  SetModificationTime(path, later);
}

// The decoded picture is kept while the file stays the same file with the same size and times; any
// replacement is read again, also one of the same size and modification time.
TEST(ElementKinds, PictureReadAgainWhenTheFileWasReplaced) {
  const struct {
    const char* what;
    void (*replace)(const QString&, const QString&);
  } cases[] = {{"rewritten in place, time kept", RewriteInPlaceKeepingTheTime},
               {"renamed over, time kept", RenameOverKeepingTheTime},
               {"rewritten in place, time moved", RewriteInPlaceLater}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vyx::test::TempDir dir;
    const QString path = QString::fromStdString(dir.file("p.bmp"));  // the same size for any colours
    const QString replacement = QString::fromStdString(dir.file("new.bmp"));
    writePicture(path, qRgb(255, 0, 0), "BMP");
    writePicture(replacement, qRgb(255, 0, 255), "BMP");
    QGraphicsScene scene;
    scene.addItem(new VyxGraphicalElementImage(Properties(), 0, 0, 20, 20, path));
    EXPECT_EQ(RenderScene(scene, 1.0).pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(RenderScene(scene, 1.0).pixel(5, 5), qRgb(255, 0, 0));

    const struct stat before = StatOf(path);
    c.replace(path, replacement);
    EXPECT_EQ(StatOf(path).st_size, before.st_size);
    EXPECT_EQ(RenderScene(scene, 1.0).pixel(5, 5), qRgb(255, 0, 255));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(RenderScene(scene, 1.0).pixel(5, 5), BLACK);
  }
}

}  // namespace
