// Drag handle, arrow head, inactive line edit and background text item, painted offscreen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "vyx/constructArrowHead.hpp"
#include "vyx/cornerGrabber.hpp"
#include "vyx/inactiveLineEdit.hpp"
#include "vyx/vyxGraphicsTextItem.hpp"

namespace {

// qRgb sets alpha to 255, so these values compare equal to what QImage::pixel returns for opaque
// pixels.
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb GREEN = qRgb(0, 255, 0);

QImage whiteImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(WHITE);
  return image;
}

// Number of pixels of the colour in row y.
int runOf(const QImage& image, int y, QRgb colour) {
  int n = 0;
  for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
  return n;
}

// One painter scale with the handle size expected from it, in item units and in pixels;
// side_pixels is scale times side_units.
struct GrabberCase {
  double scale;
  double side_units;  // bounding rectangle side after the paint
  int side_pixels;    // green square on the screen
};

class CornerGrabberScale : public testing::TestWithParam<GrabberCase> {};

// Paints one handle at the image's origin and checks both the rectangle it reports and the pixels
// it filled.
TEST_P(CornerGrabberScale, KeepsEightScreenPixelsUntilTwoUnits) {
  const GrabberCase c = GetParam();
  CornerGrabber grabber(nullptr, 2);
  QImage image = whiteImage(64);
  {
    // The inner scope destroys the painter, which ends painting before the image is read.
    QPainter painter(&image);
    painter.scale(c.scale, c.scale);
    // paint and boundingRect are private in CornerGrabber but public in QGraphicsItem, so the
    // calls go through the base class.
    static_cast<QGraphicsItem&>(grabber).paint(&painter, nullptr, nullptr);
  }
  // Must be read after the paint, since paint is what sets the side for the current scale.
  const QRectF rect = static_cast<QGraphicsItem&>(grabber).boundingRect();
  EXPECT_DOUBLE_EQ(rect.width(), c.side_units);
  EXPECT_DOUBLE_EQ(rect.height(), c.side_units);
  EXPECT_EQ(rect.topLeft(), QPointF(0, 0));
  // A filled green square with a green outline of one screen pixel (square caps, centred on the edge).
  EXPECT_EQ(image.pixel(c.side_pixels / 2, c.side_pixels / 2), GREEN);
  // The outline reaches half a pixel beyond each edge. On the left that half lies outside the
  // image; on the right it may colour one more column, hence the range of one.
  EXPECT_GE(runOf(image, c.side_pixels / 2, GREEN), c.side_pixels);
  EXPECT_LE(runOf(image, c.side_pixels / 2, GREEN), c.side_pixels + 1);
  EXPECT_EQ(image.pixel(c.side_pixels + 2, c.side_pixels / 2), WHITE);
}

// Scales 1, 2 and 4 give 8 / scale units and 8 pixels. At 8 the minimum of 2 units takes over, so
// the square grows to 16 pixels.
INSTANTIATE_TEST_SUITE_P(PainterScales, CornerGrabberScale,
                         testing::Values(GrabberCase{1, 8, 8}, GrabberCase{2, 4, 8}, GrabberCase{4, 2, 8},
                                         GrabberCase{8, 2, 16}));

TEST(CornerGrabber, StartsReleasedAsChildOfItsOwner) {
  QGraphicsRectItem owner(0, 0, 10, 10);
  CornerGrabber* grabber = new CornerGrabber(&owner, 3);  // deleted with the owner
  EXPECT_EQ(grabber->parentItem(), &owner);
  EXPECT_EQ(grabber->GetCorner(), 3);
  EXPECT_EQ(grabber->GetMouseState(), int(CornerGrabber::CG_MOUSE_RELEASED));
  EXPECT_EQ(grabber->mouse_down_x, 0.0);
  EXPECT_EQ(grabber->mouse_down_y, 0.0);
  EXPECT_TRUE(grabber->acceptHoverEvents());
  // Before the first paint the side is the constructor's 8 units.
  EXPECT_EQ(static_cast<QGraphicsItem*>(grabber)->boundingRect(), QRectF(0, 0, 8, 8));
  grabber->SetMouseState(CornerGrabber::CG_MOUSE_MOVING);
  EXPECT_EQ(grabber->GetMouseState(), int(CornerGrabber::CG_MOUSE_MOVING));
}

// The three handlers differ only in the accepted flag they leave on the event, and that flag is
// what this checks.
TEST(CornerGrabber, IgnoresPressAndMoveAndAcceptsRelease) {
  QGraphicsScene scene;
  CornerGrabber* grabber = new CornerGrabber(nullptr, 0);
  // The scene takes ownership of the handle and can now deliver events to it.
  scene.addItem(grabber);
  const struct {
    QEvent::Type type;
    bool accepted;
  } cases[] = {{QEvent::GraphicsSceneMousePress, false},
               {QEvent::GraphicsSceneMouseMove, false},
               {QEvent::GraphicsSceneMouseRelease, true}};
  for (const auto& c : cases) {
    QGraphicsSceneMouseEvent event(c.type);
    // Starts from the opposite flag, so the check fails if the handler leaves the event untouched.
    event.setAccepted(!c.accepted);
    scene.sendEvent(grabber, &event);
    EXPECT_EQ(event.isAccepted(), c.accepted) << c.type;
  }
  // The handlers do not track the button; only SetMouseState changes this state.
  EXPECT_EQ(grabber->GetMouseState(), int(CornerGrabber::CG_MOUSE_RELEASED));
}

// A line and head size with the two expected corners, in the order in which they follow the tip.
struct ArrowCase {
  QLineF line;
  qreal size;
  QPointF a;
  QPointF b;
};

TEST(ConstructArrowHead, TipAtFirstPointPointingAwayFromSecond) {
  // 10 * sin(60 degrees), the distance of the corners along the line for size 10; across it they
  // lie 10 * cos(60 degrees) = 5 away.
  const double r = 8.660254037844386;
  const ArrowCase cases[] = {
      {QLineF(0, 0, 10, 0), 10, QPointF(r, 5), QPointF(r, -5)},
      {QLineF(0, 0, 0, 0), 10, QPointF(r, 5), QPointF(r, -5)},   // zero length: as along +x
      {QLineF(0, 0, 0, 10), 10, QPointF(-5, r), QPointF(5, r)},  // second point below: tip points up
      {QLineF(5, 5, -5, 5), 2, QPointF(5 - r / 5, 5 - 1), QPointF(5 - r / 5, 5 + 1)},
  };
  // In the last case the line runs toward -x with size 2, so the corners lie r / 5 = 1.732 to the
  // left of the tip and 1 above and below it.
  for (const ArrowCase& c : cases) {
    const QPolygonF head = ConstructArrowHead(c.line, c.size);
    ASSERT_EQ(head.size(), 3);
    EXPECT_EQ(head[0], c.line.p1());
    // The corners pass through sin and cos, so they are compared with a tolerance, unlike the tip,
    // which is copied from the line.
    EXPECT_NEAR(head[1].x(), c.a.x(), 1e-6) << c.line.x2() << "," << c.line.y2();
    EXPECT_NEAR(head[1].y(), c.a.y(), 1e-6) << c.line.x2() << "," << c.line.y2();
    EXPECT_NEAR(head[2].x(), c.b.x(), 1e-6) << c.line.x2() << "," << c.line.y2();
    EXPECT_NEAR(head[2].y(), c.b.y(), 1e-6) << c.line.x2() << "," << c.line.y2();
  }
}

// Covers both constructors, since each has to apply the palette and the read-only state itself.
TEST(InactiveLineEdit, ReadOnlyBlackTextOnButtonColourInEveryGroup) {
  InactiveLineEdit empty;
  InactiveLineEdit filled(QString("value 42"));
  EXPECT_EQ(empty.text(), QString());
  EXPECT_EQ(filled.text(), QString("value 42"));
  for (InactiveLineEdit* edit : {&empty, &filled}) {
    EXPECT_TRUE(edit->isReadOnly());
    const QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      EXPECT_EQ(palette.color(group, QPalette::Text), QColor(Qt::black)) << group;
      // A fresh QLineEdit supplies the expected button colour, so the test does not depend on the
      // style's palette.
      EXPECT_EQ(palette.color(group, QPalette::Base), QLineEdit().palette().color(QPalette::Button)) << group;
    }
  }
  filled.setFocus();
  // Simulated typing must leave the text as it was, which checks the read-only state by its
  // effect.
  QTest::keyClicks(&filled, "abc");
  EXPECT_EQ(filled.text(), QString("value 42"));
}

TEST(VyxGraphicsTextItem, KeepsScreenSizeAndPaintsOpaqueBackground) {
  QGraphicsScene scene;
  VyxGraphicsTextItem* item = new VyxGraphicsTextItem(nullptr);
  // setFlags replaces the whole set, so this is the only flag left.
  EXPECT_EQ(item->flags(), QGraphicsItem::ItemIgnoresTransformations);
  item->setPlainText("MMMM");
  item->setDefaultTextColor(Qt::black);
  item->setBrush(QBrush(Qt::red));
  scene.addItem(item);
  // The item ignores the view's scale, so this width in item units is also its width in pixels.
  const QRectF text_rect = item->boundingRect();

  // The same screen size whatever the zoom of the rendering.
  for (double zoom : {1.0, 3.0}) {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(WHITE);
    QPainter painter(&image);
    // At zoom 3 a third of the width and height fills the same image, so an item that followed the
    // scale would come out three times as wide.
    scene.render(&painter, QRectF(0, 0, 200, 100), QRectF(0, 0, 200 / zoom, 100 / zoom));
    painter.end();
    int red = 0;
    int right = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == qRgb(255, 0, 0)) {
          ++red;
          // Tracks the rightmost red column, which shows how wide the background was drawn.
          right = std::max(right, x);
        }
      }
    }
    EXPECT_GT(red, 0) << "zoom " << zoom;  // the opaque background behind the glyphs
    // The extra pixel allows for rounding at the right edge.
    EXPECT_LE(right, int(text_rect.width()) + 1) << "zoom " << zoom;
  }
}

}  // namespace
