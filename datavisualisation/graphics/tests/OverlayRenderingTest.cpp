// Elements from drawing keywords, removal by keyword, the scene redraw and the selection.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

#include "OverlayTestSupport.h"
#include "vyx/vyxGraphicalElementText.hpp"
#include "vyx/vyxOverlayRendering.hpp"

namespace {

using Properties = VyxGraphicalElementProperties;

VyxGraphicalElement* onlyElement(VyxOverlayRendering& rendering) {
  const QList<VyxGraphicalElement*>* list = rendering.GetGraphicalOverlay()->GetListOfGraphicalElements();
  return list->size() == 1 ? list->first() : nullptr;
}

// The rendering's elements are deleted with it (they are not all in a scene).
struct Rendering : VyxOverlayRendering {
  ~Rendering() override { GetGraphicalOverlay()->RemoveElementsOfType(VYX_OVERLAY_ALL); }
  QList<VyxGraphicalElement*> selection() const { return selected_elements; }
};

TEST(OverlayRendering, ElementsFromKeywords) {
  const struct {
    const char* mode;
    double x1, y1, x2, y2;
    int type;  // 0: nothing made
    QRectF rect;
  } cases[] = {
      {"line", 10.9, 20.2, 0.5, 5.7, 65541, QRectF(0, 5, 10, 15)},
      {"ellipse", 100, 100, 110, 130, 65537, QRectF(90, 70, 20, 60)},
      {"ellipse", 100, 100, 90, 95, 65537, QRectF(110, 105, -20, -10)},  // radii -10 and -5
      {"rectangle", 10.5, 20.5, 4.2, 30.9, 65538, QRectF(10, 20, -6, 10)},
      {"cross", 0, 0, 3.7, -5.2, 65539, QRectF(-5, -5, 10, 10)},
      {"image", 10, 20, 64, 32, 65546, QRectF(10, 20, 64, 32)},
      {"Line", 0, 0, 10, 10, 0, QRectF()},
      {"refline", 0, 0, 10, 10, 0, QRectF()},
  };
  for (const auto& c : cases) {
    Rendering rendering;
    rendering.AddGraphicalElement(Properties(), c.x1, c.y1, c.x2, c.y2, c.mode, "file.png");
    VyxGraphicalElement* element = onlyElement(rendering);
    if (c.type == 0) {
      EXPECT_TRUE(rendering.GetListOfElementIDs().isEmpty()) << c.mode;
      continue;
    }
    ASSERT_NE(element, nullptr) << c.mode;
    EXPECT_EQ(element->type(), c.type) << c.mode;
    EXPECT_EQ(element->boundingRect(), c.rect) << c.mode;
  }
  Rendering text;
  text.AddGraphicalElement(Properties(), 3.9, 4.9, 0, 0, "text", "hello");
  ASSERT_NE(onlyElement(text), nullptr);
  EXPECT_EQ(onlyElement(text)->boundingRect().topLeft(), QPointF(3, 4));
  EXPECT_EQ(text.GetListOfElementIDs(), QStringList({"Text: 1"}));
}

// Shift alone makes a circle; Shift with Control does not.
TEST(OverlayRendering, EllipseShiftCircleRule) {
  QWindow window;
  const struct {
    Qt::KeyboardModifiers held;
    QRectF rect;
  } cases[] = {{Qt::ShiftModifier, QRectF(90, 90, 20, 20)},
               {Qt::ShiftModifier | Qt::ControlModifier, QRectF(90, 70, 20, 60)},
               {Qt::NoModifier, QRectF(90, 70, 20, 60)}};
  for (const auto& c : cases) {
    if (c.held & Qt::ShiftModifier) QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
    if (c.held & Qt::ControlModifier) QTest::keyPress(&window, Qt::Key_Control, c.held);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), c.held);
    Rendering rendering;
    rendering.AddGraphicalElement(Properties(), 100, 100, 110, 130, "ellipse", "");
    EXPECT_EQ(onlyElement(rendering)->boundingRect(), c.rect) << int(c.held);
    if (c.held & Qt::ControlModifier) QTest::keyRelease(&window, Qt::Key_Control, Qt::ShiftModifier);
    if (c.held & Qt::ShiftModifier) QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
  }
  EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

TEST(OverlayRendering, RemovalKeywords) {
  const struct {
    const char* selection;
    QStringList left;
  } cases[] = {
      {"ellipse", {"Line: 1", "Rectangle: 3", "Cross: 4", "Text: 5"}},
      {"rectangle", {"Line: 1", "Ellipse: 2", "Cross: 4", "Text: 5"}},
      {"cross", {"Line: 1", "Ellipse: 2", "Rectangle: 3", "Text: 5"}},
      {"text", {"Line: 1", "Ellipse: 2", "Rectangle: 3", "Cross: 4"}},
      {"line", {"Ellipse: 2", "Rectangle: 3", "Cross: 4", "Text: 5"}},
      {"image", {}},
      {"Ellipse", {}},
      {"selected_item", {"Line: 1", "Ellipse: 2", "Rectangle: 3", "Cross: 4", "Text: 5"}},  // nothing selected
  };
  for (const auto& c : cases) {
    Rendering rendering;
    for (const char* mode : {"line", "ellipse", "rectangle", "cross", "text"}) {
      rendering.AddGraphicalElement(Properties(), 10, 10, 20, 20, mode, "t");
    }
    rendering.RemoveGraphicalElements(c.selection);
    EXPECT_EQ(rendering.GetListOfElementIDs(), c.left) << c.selection;
  }
}

TEST(OverlayRendering, RedrawByShowFlagAndThreshold) {
  const struct {
    float threshold;
    bool shown;
    float scale;
    bool in_scene;
  } cases[] = {
      {1.0f, true, 1.0f, true},  // a new rendering compares with 1.0
      {1.5f, true, 1.0f, false}, {1.5f, true, 1.5f, true}, {0.0f, false, 1.0f, false}, {0.0f, true, 0.25f, true},
  };
  for (const auto& c : cases) {
    QGraphicsScene scene;
    Rendering rendering;
    Properties p;
    p.scale_threshold = c.threshold;
    p.show_element = c.shown;
    rendering.AddGraphicalElement(p, 10, 10, 20, 20, "line", "");
    VyxGraphicalElement* element = onlyElement(rendering);
    if (c.scale != 1.0f) rendering.SetCurrentScale(c.scale);
    rendering.RedrawOverlay(&scene, "");
    EXPECT_EQ(element->scene() == &scene, c.in_scene) << c.threshold << " " << c.scale;
    // A second redraw changes nothing; taking the element out keeps it listed.
    rendering.RedrawOverlay(&scene, "");
    EXPECT_EQ(scene.items().size(), c.in_scene ? 1 : 0);
    element->SetShowFlag(false);
    rendering.RedrawOverlay(&scene, "");
    EXPECT_EQ(element->scene(), nullptr);
    EXPECT_EQ(onlyElement(rendering), element);
  }
}

TEST(OverlayRendering, OneTimestampItemAfterManyRedraws) {
  QGraphicsScene scene;
  Rendering rendering;
  rendering.AddGraphicalElement(Properties(), 10, 10, 20, 20, "cross", "");
  for (int i = 0; i < 500; ++i) rendering.RedrawOverlay(&scene, QString("2026-12-17 07:00:%1").arg(i));
  rendering.RedrawOverlay(&scene, "");  // no timestamp: the last one stays
  ASSERT_EQ(scene.items().size(), 2);
  const QImage image = vyx_test::RenderScene(scene, 1.0, 400);
  VyxGraphicalElementText expected(Properties(), 10, 10, "2026-12-17 07:00:499");
  int texts = 0;
  for (QGraphicsItem* item : scene.items()) {
    if (item->type() != expected.type()) continue;
    ++texts;
    EXPECT_EQ(item->boundingRect(), expected.boundingRect());
  }
  EXPECT_EQ(texts, 1);
  // A second rendering on the same scene keeps a timestamp of its own.
  Rendering other;
  other.RedrawOverlay(&scene, "other");
  rendering.RedrawOverlay(&scene, "again");
  EXPECT_EQ(scene.items().size(), 3);
  // A scene that deleted its items (the timestamp among them) leaves nothing dangling.
  scene.clear();
  rendering.GetGraphicalOverlay()->GetListOfGraphicalElements()->clear();  // the cross went with them
  rendering.RedrawOverlay(&scene, "after clear");
  EXPECT_EQ(scene.items().size(), 1);
}

// Two rectangles over a picture item, in a view.
struct SelectionScene {
  SelectionScene() {
    view.setScene(&scene);
    scene.addItem(new PictureItem);  // below the elements, as the image widget places it
    rendering.AddGraphicalElement(Properties(), 20, 20, 40, 40, "rectangle", "");
    rendering.AddGraphicalElement(Properties(), 100, 100, 120, 120, "rectangle", "");
    rendering.RedrawOverlay(&scene, "");
  }

  VyxGraphicalElement* element(int i) { return rendering.GetGraphicalOverlay()->GetListOfGraphicalElements()->at(i); }

  // Reports the picture items' type.
  struct PictureItem : QGraphicsRectItem {
    PictureItem() : QGraphicsRectItem(0, 0, 200, 200) { setZValue(-1); }
    int type() const override { return UserType + 500; }
  };

  QGraphicsScene scene;
  QGraphicsView view;
  Rendering rendering;
};

class SelectionTest : public testing::Test, protected SelectionScene {};

TEST_F(SelectionTest, ClickTogglesAndThePictureIsIgnored) {
  rendering.SelectGraphicalElements(30, 30, &view);
  EXPECT_TRUE(element(0)->isSelected());
  EXPECT_EQ(rendering.selection(), QList<VyxGraphicalElement*>({element(0)}));
  // Another element moves the selection.
  rendering.SelectGraphicalElements(110, 110, &view);
  EXPECT_FALSE(element(0)->isSelected());
  EXPECT_TRUE(element(1)->isSelected());
  // The picture: the selection list is cleared, the elements keep their state.
  rendering.SelectGraphicalElements(70, 70, &view);
  EXPECT_TRUE(rendering.selection().isEmpty());
  EXPECT_TRUE(element(1)->isSelected());
  // Outside everything: the same.
  rendering.SelectGraphicalElements(500, 500, &view);
  EXPECT_TRUE(element(1)->isSelected());
  // The same element twice: selected, then deselected.
  rendering.SelectGraphicalElements(30, 30, &view);
  rendering.SelectGraphicalElements(30, 30, &view);
  EXPECT_FALSE(element(0)->isSelected());
  EXPECT_FALSE(element(1)->isSelected());
  EXPECT_TRUE(rendering.selection().isEmpty());
}

TEST_F(SelectionTest, SelectedItemRemovalDeletesOnlyTheSelection) {
  rendering.SelectGraphicalElements(110, 110, &view);
  rendering.RemoveGraphicalElements("selected_item");
  EXPECT_EQ(rendering.GetListOfElementIDs(), QStringList({"Rectangle: 1"}));
  EXPECT_TRUE(rendering.selection().isEmpty());
  EXPECT_EQ(scene.items().size(), 2);  // the picture and the first rectangle
}

// "selected_item" removes what the selection list holds, whatever became of the elements' selected
// state since: the scene clears it on its own (a click beside the elements, clearSelection).
TEST(OverlayRendering, SelectedItemRemovalTakesEachElementOfTheSelectionList) {
  const struct {
    const char* what;
    std::function<void(SelectionScene&)> after_selecting;
  } cases[] = {
      {"still selected", [](SelectionScene&) {}},
      {"deselected by the scene", [](SelectionScene& s) { s.scene.clearSelection(); }},
      {"deselected by hand", [](SelectionScene& s) { s.element(0)->setSelected(false); }},
      {"taken out of the scene",
       [](SelectionScene& s) {
         s.element(0)->SetShowFlag(false);
         s.rendering.RedrawOverlay(&s.scene, "");
       }},
      {"another one selected by the scene alone", [](SelectionScene& s) { s.element(1)->setSelected(true); }},
  };
  for (const auto& c : cases) {
    SelectionScene s;
    s.rendering.SelectGraphicalElements(30, 30, &s.view);
    ASSERT_EQ(s.rendering.selection(), QList<VyxGraphicalElement*>({s.element(0)})) << c.what;
    c.after_selecting(s);
    s.rendering.RemoveGraphicalElements("selected_item");
    EXPECT_EQ(s.rendering.GetListOfElementIDs().join(", ").toStdString(), "Rectangle: 2") << c.what;
    EXPECT_TRUE(s.rendering.selection().isEmpty()) << c.what;
  }
}

// A keyword removal drops the deleted element from the selection, so that a later
// "selected_item" removal cannot reach freed memory or a new element in its place.
TEST_F(SelectionTest, KeywordRemovalThenSelectedItem) {
  rendering.SelectGraphicalElements(30, 30, &view);
  rendering.RemoveGraphicalElements("rectangle");
  EXPECT_TRUE(rendering.selection().isEmpty());
  rendering.AddGraphicalElement(Properties(), 20, 20, 40, 40, "rectangle", "");
  rendering.RemoveGraphicalElements("selected_item");
  EXPECT_EQ(rendering.GetListOfElementIDs(), QStringList({"Rectangle: 3"}));
}

// An element deleted through the overlay list itself leaves its pointer in the selection; a new
// element, which may take the same memory, is not removed in its place.
TEST_F(SelectionTest, ElementDeletedThroughTheListThenSelectedItem) {
  rendering.SelectGraphicalElements(30, 30, &view);
  rendering.GetGraphicalOverlay()->RemoveGraphicalElement(element(0));
  rendering.AddGraphicalElement(Properties(), 20, 20, 40, 40, "rectangle", "");
  rendering.RemoveGraphicalElements("selected_item");
  EXPECT_EQ(rendering.GetListOfElementIDs().join(", ").toStdString(), "Rectangle: 2, Rectangle: 3");
}

TEST_F(SelectionTest, SelectionSurvivesRemovalOfOtherKinds) {
  rendering.AddGraphicalElement(Properties(), 150, 150, 160, 160, "line", "");
  rendering.RedrawOverlay(&scene, "");
  rendering.SelectGraphicalElements(30, 30, &view);
  rendering.RemoveGraphicalElements("line");
  EXPECT_EQ(rendering.selection(), QList<VyxGraphicalElement*>({element(0)}));
  rendering.RemoveGraphicalElements("selected_item");
  EXPECT_EQ(rendering.GetListOfElementIDs(), QStringList({"Rectangle: 2"}));
}

TEST(OverlayRendering, NoSceneIsHarmless) {
  Rendering rendering;
  rendering.AddGraphicalElement(Properties(), 10, 10, 20, 20, "line", "");
  rendering.RedrawOverlay(nullptr, "stamp");
  QGraphicsView view;  // without a scene
  rendering.SelectGraphicalElements(15, 15, &view);
  rendering.SelectGraphicalElements(15, 15, nullptr);
  EXPECT_EQ(onlyElement(rendering)->scene(), nullptr);
}

}  // namespace
