// The reference line and the statistics rectangle: screen-size pen and handles, arrow head, and
// dragging their handles through scene mouse events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

#include "OverlayTestSupport.h"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxOverlayRendering.hpp"

namespace {

using vyx_test::BLACK;
using vyx_test::BoxOf;
using vyx_test::GREEN;
using vyx_test::Is;
using vyx_test::RenderScene;
using vyx_test::WHITE;
using Properties = VyxGraphicalElementProperties;

QList<CornerGrabber*> handlesOf(QGraphicsItem* element) {
  QList<CornerGrabber*> handles;
  for (QGraphicsItem* child : element->childItems()) handles.append(dynamic_cast<CornerGrabber*>(child));
  return handles;
}

// A mouse event at a scene point, sent to the scene as a view would.
bool sendMouse(QGraphicsScene& scene, QEvent::Type type, QPointF scene_point) {
  QGraphicsSceneMouseEvent event(type);
  event.setScenePos(scene_point);
  event.setScreenPos(scene_point.toPoint());
  event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
  event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
  event.setAccepted(false);
  QCoreApplication::sendEvent(&scene, &event);
  return event.isAccepted();
}

void drag(QGraphicsScene& scene, QPointF from, QPointF to) {
  sendMouse(scene, QEvent::GraphicsSceneMousePress, from);
  sendMouse(scene, QEvent::GraphicsSceneMouseMove, to);
  sendMouse(scene, QEvent::GraphicsSceneMouseRelease, to);
}

struct ScaleCase {
  double scale;
  int offset;       // handle offset in item units
  int line_pixels;  // line thickness on the screen
};

class EditableScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(EditableScale, HandlesAndPenKeepScreenSize) {
  const ScaleCase c = GetParam();
  QGraphicsScene scene;
  VyxGraphicalElementStatRectangle* rectangle = new VyxGraphicalElementStatRectangle(Properties(), 10, 10, 30, 20);
  scene.addItem(rectangle);
  RenderScene(scene, c.scale, 200);
  const QList<CornerGrabber*> handles = handlesOf(rectangle);
  ASSERT_EQ(handles.size(), 4);
  const QPointF corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(handles[i]->GetCorner(), i);
    EXPECT_EQ(handles[i]->pos(), corners[i] - QPointF(c.offset, c.offset)) << i;
  }
  // The pen is line_width_px screen pixels wide (0, a cosmetic one-pixel pen, from scale 4 up).
  const QImage image = RenderScene(scene, c.scale, 200);
  const int x = int(20 * c.scale);
  const QRect top_edge = BoxOf(image, QRect(x, 0, 1, int(15 * c.scale)), Is(WHITE));
  EXPECT_EQ(top_edge.height(), c.line_pixels) << c.scale;
}

INSTANTIATE_TEST_SUITE_P(ViewScales, EditableScale,
                         testing::Values(ScaleCase{1, 3, 2}, ScaleCase{2, 1, 2}, ScaleCase{4, 1, 1}));

TEST(RefLine, ArrowHeadFilledBlackAtTheEndPoint) {
  QGraphicsScene scene;
  const QRgb GREY = qRgb(128, 128, 128);
  scene.setBackgroundBrush(QColor(GREY));
  Properties thin;
  thin.line_width_px = 0;  // a one-pixel line leaves the arrow's inside visible
  scene.addItem(new VyxGraphicalElementRefLine(thin, 10, 50, 110, 50));
  const QImage image = RenderScene(scene, 1.0);
  // Tip at (110, 50) under handle 1 (107..115), corners at (103.94, 46.5) and (103.94, 53.5):
  // outlined in white, filled black.
  const QRect white = BoxOf(image, QRect(104, 40, 3, 20), Is(WHITE));
  EXPECT_NEAR(white.top(), 47, 1);
  EXPECT_NEAR(white.bottom(), 53, 1);
  EXPECT_FALSE(BoxOf(image, QRect(104, 47, 3, 7), Is(BLACK)).isEmpty());
  EXPECT_EQ(image.pixel(104, 44), GREY);
  EXPECT_EQ(image.pixel(60, 50), WHITE);
  // Handles: green squares at both ends.
  EXPECT_EQ(image.pixel(8, 48), GREEN);
  EXPECT_EQ(image.pixel(108 + 6, 48 + 6), GREEN);
}

TEST(RefLine, DraggingEitherHandleMovesItsPointInWholeUnits) {
  QGraphicsScene scene;
  VyxGraphicalElementRefLine* line = new VyxGraphicalElementRefLine(Properties(), 20, 20, 120, 20);
  scene.addItem(line);
  RenderScene(scene, 1.0);  // places the handles and installs the filters
  const QList<CornerGrabber*> handles = handlesOf(line);
  // Handle 1 stands at (117, 17): press at its point (2, 2), move to (7.9, 2.5).
  drag(scene, QPointF(119, 19), QPointF(124.9, 19.5));
  EXPECT_EQ(line->End(), QPointF(125, 20));
  EXPECT_EQ(line->Start(), QPointF(20, 20));
  EXPECT_EQ(handles[1]->GetMouseState(), int(CornerGrabber::CG_MOUSE_RELEASED));
  RenderScene(scene, 1.0);
  drag(scene, QPointF(19, 19), QPointF(9, 40));
  EXPECT_EQ(line->Start(), QPointF(10, 41));
  EXPECT_EQ(line->boundingRect(), QRectF(10, 41, 115, -21));
}

TEST(StatRectangle, DraggingEachCornerMovesItsEdges) {
  const struct {
    QPointF grab;
    QPointF start;
    QPointF end;
  } cases[] = {
      {{11, 11}, {15, 16}, {50, 40}},  // handle 0 moves x1 and y1
      {{51, 11}, {10, 16}, {55, 40}},  // handle 1 moves x2 and y1
      {{51, 41}, {10, 10}, {55, 46}},  // handle 2 moves x2 and y2
      {{11, 41}, {15, 10}, {50, 46}},  // handle 3 moves x1 and y2
  };
  for (const auto& c : cases) {
    QGraphicsScene scene;
    VyxGraphicalElementStatRectangle* rectangle = new VyxGraphicalElementStatRectangle(Properties(), 10, 10, 50, 40);
    scene.addItem(rectangle);
    RenderScene(scene, 1.0);
    drag(scene, c.grab, c.grab + QPointF(5.7, 6.2));
    EXPECT_EQ(rectangle->Start(), c.start) << c.grab.x() << "," << c.grab.y();
    EXPECT_EQ(rectangle->End(), c.end) << c.grab.x() << "," << c.grab.y();
    EXPECT_EQ(rectangle->UpperRight(), QPointF(c.end.x(), c.start.y()));
    EXPECT_EQ(rectangle->LowerLeft(), QPointF(c.start.x(), c.end.y()));
    // Until the next paint the handles stand 3 units up and left of their corners.
    const QList<CornerGrabber*> handles = handlesOf(rectangle);
    EXPECT_EQ(handles[0]->pos(), c.start - QPointF(3, 3));
    EXPECT_EQ(handles[2]->pos(), c.end - QPointF(3, 3));
  }
}

TEST(StatRectangle, OtherEventsReachTheHandle) {
  QGraphicsScene scene;
  VyxGraphicalElementStatRectangle* rectangle = new VyxGraphicalElementStatRectangle(Properties(), 10, 10, 50, 40);
  scene.addItem(rectangle);
  RenderScene(scene, 1.0);
  CornerGrabber* handle = handlesOf(rectangle)[0];
  QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverEnter);
  EXPECT_TRUE(scene.sendEvent(handle, &hover));  // not consumed by the element's filter
  QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
  press.setPos(QPointF(1, 2));
  EXPECT_FALSE(scene.sendEvent(handle, &press));  // consumed
  EXPECT_EQ(handle->GetMouseState(), int(CornerGrabber::CG_MOUSE_DOWN));
  EXPECT_EQ(handle->mouse_down_x, 1.0);
  EXPECT_EQ(handle->mouse_down_y, 2.0);
}

// Taken out of the scene and put back by the overlay, the handles drag again.
TEST(StatRectangle, DragsAgainAfterLeavingAndReenteringTheScene) {
  QGraphicsScene scene;
  VyxOverlayRendering rendering;
  VyxGraphicalElementStatRectangle* rectangle = new VyxGraphicalElementStatRectangle(Properties(), 10, 10, 50, 40);
  rendering.GetGraphicalOverlay()->AddGraphicalElement(rectangle);
  rendering.RedrawOverlay(&scene, "");
  RenderScene(scene, 1.0);
  rectangle->SetShowFlag(false);
  rendering.RedrawOverlay(&scene, "");
  rectangle->SetShowFlag(true);
  rendering.RedrawOverlay(&scene, "");
  RenderScene(scene, 1.0);
  drag(scene, QPointF(51, 41), QPointF(61, 51));
  EXPECT_EQ(rectangle->End(), QPointF(60, 50));
  rendering.RemoveGraphicalElements("all");
}

TEST(Editable, DestroyingTheElementDeletesItsHandles) {
  QGraphicsScene scene;
  VyxGraphicalElementRefLine* line = new VyxGraphicalElementRefLine(Properties(), 0, 0, 10, 10);
  scene.addItem(line);
  RenderScene(scene, 1.0);
  EXPECT_EQ(scene.items().size(), 3);
  line->RedrawCorners(&scene);  // already there: nothing added twice
  EXPECT_EQ(scene.items().size(), 3);
  delete line;
  EXPECT_TRUE(scene.items().isEmpty());
}

}  // namespace
