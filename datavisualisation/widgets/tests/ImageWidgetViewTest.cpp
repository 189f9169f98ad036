// Orientation and scale of the image widget: the dihedral state by its signals and by where a marked
// pixel lands on screen; scale steps, list ends, default, fit and explicit factors.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <utility>

#include "ImageWidgetFixture.h"
#include "vyx/ImageHandling.h"

namespace {

using vyx::test::ImageWidgetFixture;

// Unequal sides make a quarter turn visible: the shown picture goes from 4 x 3 to 3 x 4.
const int W = 4;
const int H = 3;

// Where image pixel (x, y) is shown: column and row from the top left of the shown picture, after
// the mirrors of the image axes and then q clockwise quarter turns on screen.
std::pair<int, int> ShownCell(int x, int y, int q, bool h, bool v) {
  // Pixels count from 1 at the bottom, cells from 0 at the top: pixel (2, 1) starts in column 1,
  // row 3 - 1 = 2.
  int col = x - 1;
  int row = H - y;
  int width = W;
  int height = H;
  if (h) col = width - 1 - col;
  if (v) row = height - 1 - row;
  // A clockwise turn makes the old row, counted from the bottom, the new column, and the old
  // column the new row. Cell (1, 2) of a 4 x 3 picture goes to column 3 - 1 - 2 = 0, row 1. The
  // sides swap because the next turn must measure from the new height.
  for (int i = 0; i < q; ++i) {
    const int turned_col = height - 1 - row;
    row = col;
    col = turned_col;
    std::swap(width, height);
  }
  return {col, row};
}

// The mirrors h and v belong to the image axes and turns leave them alone, so "Hc" and "cH" end in
// the same state. In the table rotate_flag is set for odd q; flip_x_flag is v, and flip_y_flag is
// h, each inverted when q is 2 or 3. For "aV", q is 3 and v is set: rotate on, flip x off, flip y
// on. The swaps field counts quarter turns made, so "cccc" has 4 although q is back at 0.
struct OrientationCase {
  const char* steps;  // c: turn +90, a: turn -90, H/V/B: FlipImage(h, v) with h, v, both; 0: FlipImage(false, false)
  int q;
  bool h;
  bool v;
  bool rotate_flag;
  bool flip_x_flag;
  bool flip_y_flag;
  int swaps;
};

class ImageWidgetOrientation : public ImageWidgetFixture {};

TEST_F(ImageWidgetOrientation, StateFlagsSignalsAndTheMarkedPixel) {
  const OrientationCase cases[] = {
      {"", 0, false, false, false, false, false, 0}, {"c", 1, false, false, true, false, false, 1},
      {"cc", 2, false, false, false, true, true, 2}, {"a", 3, false, false, true, true, true, 1},
      {"ccc", 3, false, false, true, true, true, 3}, {"cccc", 0, false, false, false, false, false, 4},
      {"H", 0, true, false, false, false, true, 0},  {"V", 0, false, true, false, true, false, 0},
      {"B", 0, true, true, false, true, true, 0},    {"Hc", 1, true, false, true, false, true, 1},
      {"cH", 1, true, false, true, false, true, 1},  {"ccH", 2, true, false, false, true, false, 2},
      {"aV", 3, false, true, true, false, true, 1},  {"B0", 0, false, false, false, false, false, 0},
  };
  // Pixel (2, 1) is marked: the brightest value of the image.
  std::vector<double> values(W * H, 5.0);
  // Values run along the bottom row first, so index 1 is x = 2, y = 1. That pixel lies off both
  // mirror axes, so every flip or turn moves it.
  values[1] = 100.0;
  widget->AttachDataFile(QString::fromStdString(WriteImage("mark.fits", W, H, values)));
  widget->SetCutValues(0, 100);
  widget->SelectNewScale("16");
  vyx::ImageHandling* facade = ImageWidgetTestAccess::Facade(widget.get());

  for (const OrientationCase& c : cases) {
    SCOPED_TRACE(std::string("steps '") + c.steps + "'");
    // One widget serves all the cases, so each must start upright. With the mirrors off, only q =
    // 0 has all three flags clear, and the quarter turns below reach it after at most three. The
    // spies are created afterwards so that they count the case's own steps alone.
    widget->FlipImage(false, false);
    while (facade->get_RotateFlag() || facade->get_FlipXFlag() || facade->get_FlipYFlag()) widget->RotateImage(90);
    QSignalSpy status(widget.get(), &VyxImageWidget::UpdateFlipStatus);
    QSignalSpy swaps(widget.get(), &VyxImageWidget::Swap);
    for (const char* step = c.steps; *step != '\0'; ++step) {
      switch (*step) {
        case 'c':
          widget->RotateImage(90);
          break;
        case 'a':
          widget->RotateImage(-90);
          break;
        case 'H':
          widget->FlipImage(true, false);
          break;
        case 'V':
          widget->FlipImage(false, true);
          break;
        case 'B':
          widget->FlipImage(true, true);
          break;
        default:
          widget->FlipImage(false, false);
          break;
      }
    }
    EXPECT_EQ(swaps.count(), c.swaps);
    // Each step, turn or flip, reports the flip status once. The empty case reports nothing, so
    // last() must not be read for it.
    ASSERT_EQ(status.count(), int(std::strlen(c.steps)));
    if (status.count() > 0) {
      // The signal carries the mirrors asked for, not the facade's flags: after "cc" both are
      // false while both flip flags are true.
      EXPECT_EQ(status.last().at(0).toBool(), c.h);
      EXPECT_EQ(status.last().at(1).toBool(), c.v);
    }
    EXPECT_EQ(facade->get_RotateFlag(), c.rotate_flag);
    EXPECT_EQ(facade->get_FlipXFlag(), c.flip_x_flag);
    EXPECT_EQ(facade->get_FlipYFlag(), c.flip_y_flag);

    const std::pair<int, int> mark = ShownCell(2, 1, c.q, c.h, c.v);
    const int shown_w = c.q % 2 == 0 ? W : H;
    const int shown_h = c.q % 2 == 0 ? H : W;
    for (int row = 0; row < shown_h; ++row) {
      for (int col = 0; col < shown_w; ++col) {
        const bool marked = std::make_pair(col, row) == mark;
        EXPECT_EQ(ShownAt(col, row), Expected(marked ? 100 : 5, 0, 100)) << "cell " << col << "," << row;
      }
    }
  }
}

TEST_F(ImageWidgetOrientation, OddAnglesAreRefused) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("flat.fits", W, H, std::vector<double>(W * H, 1.0))));
  QSignalSpy status(widget.get(), &VyxImageWidget::UpdateFlipStatus);
  QSignalSpy swaps(widget.get(), &VyxImageWidget::Swap);
  widget->RotateImage(45);
  widget->RotateImage(180);
  // The one report is for 180; the refused 45 emits nothing. Unlike "cc", a half turn made in one
  // call swaps no axes.
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(swaps.count(), 0) << "a half turn keeps the screen axes";
  EXPECT_TRUE(ImageWidgetTestAccess::Facade(widget.get())->get_FlipXFlag());
}

class ImageWidgetScale : public ImageWidgetFixture {
 protected:
  void SetUp() override {
    widget->AttachDataFile(QString::fromStdString(WriteImage("flat.fits", 40, 30, std::vector<double>(1200, 1.0))));
  }
  // The horizontal factor of the view's transform, which equals the scale as long as the view
  // itself is not rotated.
  double Shown() const { return view->transform().m11(); }
};

TEST_F(ImageWidgetScale, StepsMoveThroughTheListAndStopAtItsEnds) {
  // Usable entries are 1/2, 1, 2 and 4. A dropped entry must leave no gap: the step up from 2 has
  // to land on 4.
  widget->setProperty("ScaleFactorList", "1/2,1,2,bad,0,1/200,4");
  EXPECT_TRUE(log.capture.contains("Scale factor 'bad' dropped"));
  EXPECT_TRUE(log.capture.contains("Scale factor '1/200' dropped"));
  QSignalSpy labels(widget.get(), &VyxImageWidget::UpdateScaleFactor);
  widget->SetImageScale("1");
  const char* up[] = {"2", "4", "4"};
  for (const char* label : up) {
    widget->IncrementScale();
    EXPECT_EQ(labels.last().at(0).toString(), label);
  }
  EXPECT_EQ(Shown(), 4.0);
  // The three labels are 1, 2 and 4; the third step up changes nothing and emits nothing.
  EXPECT_EQ(labels.count(), 3) << "no step past the end";
  // Three steps reach 1/2 from 4; the other two must have no effect.
  for (int i = 0; i < 5; ++i) widget->DecrementScale();
  EXPECT_EQ(labels.last().at(0).toString(), "1/2");
  EXPECT_EQ(Shown(), 0.5);

  widget->setProperty("DefaultScale", "2");
  widget->SetToDefaultScale();
  EXPECT_EQ(labels.last().at(0).toString(), "2");
  widget->SetImageScale("3");  // not in the list: between its entries
  widget->IncrementScale();
  EXPECT_EQ(labels.last().at(0).toString(), "4");
}

TEST_F(ImageWidgetScale, WheelStepsZoom) {
  widget->SetImageScale("1");
  const QPoint centre = view->viewport()->rect().center();
  auto wheel = [&](int delta) {
    // The angle delta is in eighths of a degree, so 120 is one step of a common wheel. sendEvent
    // delivers before it returns, which lets the scale be read straight after.
    QWheelEvent event(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &event);
  };
  wheel(240);
  EXPECT_EQ(Shown(), 4.0) << "two steps up";
  // Partial steps add up: 60 alone moves nothing, and the next 60 completes 120 and gives one
  // step.
  wheel(60);
  EXPECT_EQ(Shown(), 4.0) << "half a step waits";
  wheel(60);
  EXPECT_EQ(Shown(), 6.0);
  wheel(-120);
  EXPECT_EQ(Shown(), 4.0);
}

TEST_F(ImageWidgetScale, ExplicitFactorsFitAndAutoScale) {
  struct Case {
    const char* text;
    bool accepted;
    double value;
    const char* label;
  };
  // Brackets are optional but must be paired, and the label drops them. Both limits, 1/100 and
  // 100, are accepted; 1/101 and 101 fall just outside.
  const Case cases[] = {{"[1/10]", true, 0.1, "1/10"}, {"1/10", true, 0.1, "1/10"},    {"[2]", true, 2, "2"},
                        {"100", true, 100, "100"},     {"1/100", true, 0.01, "1/100"}, {"1/101", false, 0, ""},
                        {"101", false, 0, ""},         {"[2", false, 0, ""},           {"-2", false, 0, ""},
                        {"0", false, 0, ""},           {"2/0", false, 0, ""},          {"abc", false, 0, ""}};
  for (const Case& c : cases) {
    // Going back to 1 before the spy exists makes each accepted text a real change, even "1/10"
    // straight after "[1/10]". A refused text must emit no label.
    widget->SetImageScale("1");
    QSignalSpy labels(widget.get(), &VyxImageWidget::UpdateScaleFactor);
    widget->SetImageScale(c.text);
    ASSERT_EQ(labels.count(), c.accepted ? 1 : 0) << c.text;
    if (c.accepted) {
      EXPECT_EQ(labels.last().at(0).toString(), c.label);
      EXPECT_DOUBLE_EQ(Shown(), c.value) << c.text;
    }
  }

  QSignalSpy automatic(widget.get(), &VyxImageWidget::UpdateAutoScale);
  widget->SetAutoScaleState(true);
  ASSERT_EQ(automatic.count(), 1);
  const QRectF shown = view->mapFromScene(QRectF(0, 0, 40, 30)).boundingRect();
  // Only the width is compared, so this holds where the width limits the fit, in a viewport not
  // much wider than 4:3.
  EXPECT_GE(shown.width(), view->viewport()->width() - 8) << "fitted to the view";
  widget->SetImageScale("2");
  ASSERT_EQ(automatic.count(), 2) << "an explicit scale ends auto scale";
  EXPECT_FALSE(automatic.last().at(0).toBool());
  EXPECT_FALSE(widget->property("AutoScale").toBool());
}

}  // namespace
