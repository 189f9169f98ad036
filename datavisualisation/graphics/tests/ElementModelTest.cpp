// What every overlay element shares: properties, kind names, item types, shown flag.
#include <gtest/gtest.h>

#include <memory>

#include "OverlayTestSupport.h"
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

using Properties = VyxGraphicalElementProperties;

// The same object serves both halves: it is first read untouched, then overwritten, so the default
// checks must stay above the assignments.
TEST(ElementProperties, DefaultsAndIndependentCopies) {
  Properties p;
  EXPECT_EQ(p.line_width_px, 2);
  EXPECT_EQ(p.line_colour, QColor(Qt::white));
  EXPECT_EQ(p.line_style, Qt::SolidLine);
  EXPECT_EQ(p.fill_colour.style(), Qt::NoBrush);
  EXPECT_EQ(p.text_font.family(), QString("Sans Serif"));
  EXPECT_EQ(p.text_font.pointSize(), 12);
  EXPECT_FALSE(p.text_font.italic());
  // Compared with a default QFont instead of a number, because the numeric weight scale differs
  // between Qt 5 and Qt 6.
  EXPECT_EQ(p.text_font.weight(), QFont().weight());
  EXPECT_EQ(p.rotation_deg, 0.0f);
  EXPECT_TRUE(p.show_element);
  EXPECT_EQ(p.scale_threshold, 0.0f);
  EXPECT_TRUE(p.tag.isEmpty());
  // isEmpty() holds for a null QString too, so this second check pins the default tag to an empty
  // string that is not null.
  EXPECT_FALSE(p.tag.isNull());

  // Nothing is clamped, and an element keeps its own copy.
  p.line_width_px = -3;
  p.rotation_deg = 725.0f;
  p.scale_threshold = -1.0f;
  p.tag = "mine";
  const Properties copy(p);
  EXPECT_EQ(copy.line_width_px, -3);
  EXPECT_EQ(copy.rotation_deg, 725.0f);
  EXPECT_EQ(copy.scale_threshold, -1.0f);
  VyxGraphicalElementCross cross(p, 0, 0, 1);
  // These changes come after the cross was built. If it referred to p instead of holding a copy,
  // it would now report "changed" and count as hidden.
  p.tag = "changed";
  p.show_element = false;
  EXPECT_EQ(cross.GetTag(), QString("mine"));
  EXPECT_FALSE(cross.IsHidden());
  EXPECT_EQ(cross.ScaleThreshold(), -1.0f);
}

TEST(ElementModel, TypeNamesByKindAndOutsideTheRange) {
  const struct {
    int kind;
    const char* name;
  } cases[] = {{0, "All"},     {1, "Ellipse"},        {2, "Rectangle"},
               {3, "Cross"},   {4, "Text"},           {5, "Line"},
               {6, "Slit"},    {7, "Reference Line"}, {8, "Statistics Rectangle"},
               {9, "Compass"}, {10, "Image"},         {11, ""},
               {-1, ""}};
  for (const auto& c : cases) {
    vyx_test::CountingElement element(static_cast<VyxOverlayType>(c.kind), [](vyx_test::CountingElement*) {});
    EXPECT_EQ(element.GetTypeString(), QString(c.name)) << c.kind;
    // A null QString compares equal to an empty one, so the comparison above would accept either
    // for 11 and -1; this line demands the non-null one.
    EXPECT_FALSE(element.GetTypeString().isNull()) << c.kind;
  }
}

// A kind defined elsewhere that sets no kind of its own.
class PlainElement : public VyxGraphicalElement {
 public:
  // Passes on properties alone, so GetType() in the next test shows the kind the base class falls
  // back to.
  PlainElement() : VyxGraphicalElement(Properties()) {}
  void DrawElement(QPainter*) override {}
};

TEST(ElementModel, BaseDefaults) {
  PlainElement element;
  EXPECT_EQ(element.GetType(), VYX_OVERLAY_ALL);
  EXPECT_EQ(element.boundingRect(), QRectF(0, 0, 0, 0));
  // Compares the whole flag set, so an additional flag such as ItemIsMovable would fail here as
  // well as a missing one.
  EXPECT_EQ(element.flags(), QGraphicsItem::ItemIsSelectable);
  EXPECT_EQ(element.parentItem(), nullptr);
  EXPECT_FALSE(element.IsHidden());
  element.SetShowFlag(false);
  EXPECT_TRUE(element.IsHidden());
  element.SetShowFlag(true);
  EXPECT_FALSE(element.IsHidden());
}

// The array must list the kinds in the order of their numbers, from ellipse 1 to image 10, because
// the loop derives the expected kind from the position. A new kind belongs at the place its number
// gives it.
TEST(ElementModel, EveryKindReportsUserTypePlusKind) {
  const Properties p;
  std::unique_ptr<VyxGraphicalElement> kinds[] = {
      std::make_unique<VyxGraphicalElementEllipse>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementRectangle>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementCross>(p, 0, 0, 1),
      std::make_unique<VyxGraphicalElementText>(p, 0, 0, "t"),
      std::make_unique<VyxGraphicalElementLine>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementSlit>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementRefLine>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementStatRectangle>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementCompass>(p, 0, 0, 1, 1),
      std::make_unique<VyxGraphicalElementImage>(p, 0, 0, 1, 1, "none.png"),
  };
  // Starts at 1 because 0 is "All", which no concrete element in the array reports.
  int kind = 1;
  for (const auto& element : kinds) {
    EXPECT_EQ(int(element->GetType()), kind);
    // 65536 is QGraphicsItem::UserType, the start of the range Qt leaves to custom items; an
    // ellipse gives 65537 and an image 65546.
    EXPECT_EQ(element->type(), 65536 + kind);
    EXPECT_EQ(element->flags(), QGraphicsItem::ItemIsSelectable);
    ++kind;
  }
}

}  // namespace
