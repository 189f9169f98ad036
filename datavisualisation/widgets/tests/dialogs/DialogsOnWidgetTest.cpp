// The eighteen dialogs adopted by a real image widget: what a person does in a dialog changes what
// the widget shows or the image handling holds; the results the widget computes show in the dialog;
// interactive remote commands, driven by mouse events on the view, reply once when the dialog is
// confirmed and "ERROR: cancelled" when it is cancelled or closed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ImageWidgetFixture.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/cornerGrabber.hpp"
#include "vyx/vyxGraphicalElementCross.hpp"
#include "vyx/vyxGraphicalElementRefLine.hpp"
#include "vyx/vyxGraphicalElementSlit.hpp"
#include "vyx/vyxGraphicalElementStatRectangle.hpp"
#include "vyx/vyxOverlayType.hpp"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/NonFiniteImage.h"

namespace {

using vyx::test::Click;
using vyx::test::NthChild;
using vyx::test::ReplyNumbers;
using Words = std::vector<std::string>;

// At() and the image values both build on this side length. An image of another height therefore
// needs its own scene conversion, as in the tests that load 64 x 48 pixels.
constexpr int kSize = 40;
// The centre lies between pixel centres, so a pick that returns 20.3 and 17.6 must have worked out
// the star's centre and cannot have handed back the clicked pixel.
constexpr double kStarX = 20.3;
constexpr double kStarY = 17.6;
constexpr double kSigma = 2.0;

// A star on a sloping background, 40 x 40.
double StarValue(int x, int y) {
  // Squared distance from the star's centre. At pixel (20, 18) it is 0.09 + 0.16 = 0.25, so the
  // star adds 2000 * exp(-0.25 / 8), about 1938.5, to a background of 156: the image's peak,
  // stored as 2094. In the lower left corner the star adds next to nothing and a value is 100 + x
  // + 2y.
  const double r2 = (x - kStarX) * (x - kStarX) + (y - kStarY) * (y - kStarY);
  return 100.0 + x + 2.0 * y + 2000.0 * std::exp(-r2 / (2.0 * kSigma * kSigma));
}

// Row 1 comes first and x runs fastest, so pixel (x, y) is at index (y - 1) * 40 + x - 1. The
// values are rounded here, and the tests round StarValue() the same way, which lets minimum,
// maximum and single pixels be compared exactly.
std::vector<double> StarValues() {
  std::vector<double> values;
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) values.push_back(std::round(StarValue(x, y)));
  }
  return values;
}

// The text of the result shown beside a caption ("Caption:") of a form in the dialog; null when
// there is no such caption.
std::optional<QString> ShownBeside(QWidget* dialog, const QString& caption) {
  for (QFormLayout* form : dialog->findChildren<QFormLayout*>()) {
    for (int row = 0; row < form->rowCount(); ++row) {
      // A row may have no label item, for instance one whose widget spans both columns, so the
      // item is tested before its widget is asked for. qobject_cast passes a null on, and such a
      // row is skipped.
      auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole) != nullptr
                                              ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                              : nullptr);
      QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
      // Results are read from labels. A row whose field is a spin box or a nested layout gives
      // null here and does not match, even when its caption does.
      auto* value = qobject_cast<QLabel*>(field != nullptr ? field->widget() : nullptr);
      if (label != nullptr && value != nullptr && label->text() == caption + ":") return value->text();
    }
  }
  return std::nullopt;
}

// googletest builds a new object for each test, so each one starts with the star image at scale 4,
// its own set of dialogs and no replies. A test drives the widget through Run(), the mouse helpers
// and clicks in the dialogs, then checks the replies, the labels and the state read through
// facade.
class DialogsOnWidget : public vyx::test::ImageWidgetFixture {
 protected:
  DialogsOnWidget() {
    // The widget gets one dialog for each known name in a single map. This comes before the image
    // is attached, so the dialogs are in place when the first file is loaded.
    QMap<QString, VyxDialog*> dialogs;
    for (const QString& name : vyx::test::AllDialogNames()) dialogs.insert(name, VyxDialogFactory::createDialog(name));
    widget->InitializeDialogMap(dialogs);
    // Each remote reply is appended in the order it arrives. The tests count the entries to tell a
    // command that is still pending from one that was answered, and to notice a second answer.
    widget->remote_response_signal.connect([this](const std::string& text) { replies.push_back(text); });
    widget->AttachDataFile(QString::fromStdString(WriteImage("star.fits", kSize, kSize, StarValues())));
    // Several tests rely on this scale: the view's transform has m11 = 4, one step up gives 6, and
    // the reply to scale_rotate_cut begins with "scale 4".
    widget->SelectNewScale("4");
    facade = ImageWidgetTestAccess::Facade(widget.get());
  }

  VyxDialog* Dialog(const QString& name) { return widget->findChild<VyxDialog*>(name, Qt::FindDirectChildrenOnly); }
  VyxDialog* DialogNamed(const QString& name) {
    // Searches at any depth and compares the dialog's own name, not the Qt object name. The first
    // match is returned, and null when no dialog has the name, so callers that are not sure of it
    // assert first.
    for (VyxDialog* dialog : widget->findChildren<VyxDialog*>()) {
      if (dialog->GetDialogName() == name) return dialog;
    }
    return nullptr;
  }

  // The scene point at the centre of image pixel (x, y).
  QPoint At(double x, double y) { return view->mapFromScene(QPointF(x - 0.5, kSize - y + 0.5)); }
  void Drag(double x1, double y1, double x2, double y2) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x1, y1));
    QTest::mouseMove(view->viewport(), At(x2, y2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x2, y2));
  }
  // A drag with the button held on the way, the move sent to the view itself (the pointer may be
  // over an open dialog).
  void DragHeld(double x1, double y1, double x2, double y2) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x1, y1));
    // A move event carries no button of its own, but the set of held buttons must contain the left
    // one for the move to count as a drag. sendEvent() delivers at once, so the event can live on
    // the stack and is handled before the release is sent.
    QMouseEvent move(QEvent::MouseMove, At(x2, y2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x2, y2));
  }
  void ClickPixel(double x, double y) { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y)); }
  // Image position of a scene point.
  QPointF ImageAt(const QPointF& scene) {
    double x = 0, y = 0;
    // Goes through the widget's own conversion and so takes turns and flips into account, unlike
    // At(). In these coordinates pixel n reaches from n up to n + 1, which is why callers round
    // down to get the pixel.
    facade->ConvertCanvasToImage(scene.x(), scene.y(), &x, &y);
    return QPointF(x, y);
  }
  // Opens the dialog the way a person does: from the image's context menu.
  void OpenFromMenu(const QString& name) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The property names what the context menu is to offer. With a single name in it the menu must
    // have exactly one action, and triggering that action opens the dialog.
    widget->setProperty("ListContextMenu", name);
    emit widget->customContextMenuRequested(QPoint(10, 10));
    auto* menu = widget->findChild<QMenu*>("vyxContextMenu");
    // A failed ASSERT leaves this helper but not the test that called it. Callers that need the
    // dialog on screen therefore check its visibility themselves.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().front()->trigger();
    // The menu is found by its object name, so it is deleted here: an old one left behind could be
    // found in place of the next.
    delete menu;
  }
  // The last reply is the pick of the star: six numbers, its centre first.
  void ExpectStarPicked() {
    ASSERT_FALSE(replies.empty());
    // A pick replies with six numbers and the statistics with nine, so the size check also tells
    // the two answers apart when another dialog was confirmed in between.
    const std::vector<double> numbers = ReplyNumbers(replies.back());
    ASSERT_EQ(numbers.size(), 6u) << replies.back();
    EXPECT_NEAR(numbers[0], kStarX, 0.05);
    EXPECT_NEAR(numbers[1], kStarY, 0.05);
  }
  Words Run(const std::string& word) {
    // Returns just the replies that arrived while the command was being processed. An empty result
    // means that the command is waiting for its dialog; a later answer is found in replies. The
    // list grows and is not cleared, so the old size marks where the new replies begin.
    const std::size_t before = replies.size();
    widget->ProcessRemoteCommand(word, {});
    return Words(replies.begin() + before, replies.end());
  }

  vyx::ImageHandling* facade = nullptr;
  Words replies;
};

TEST_F(DialogsOnWidget, TheWidgetAdoptsAllEighteen) {
  for (const QString& name : vyx::test::AllDialogNames()) {
    VyxDialog* dialog = DialogNamed(name);
    ASSERT_NE(dialog, nullptr) << name.toStdString();
    EXPECT_TRUE(dialog->isWindow());
  }
}

// What an effect is checked on.
struct Shown {
  // Borrowed pointers, valid while the fixture lives. The effect functions capture nothing and get
  // from here whatever they inspect.
  VyxImageWidget* widget;
  VyxGraphicsView* view;
  vyx::ImageHandling* facade;
  VyxDialog* dialog;
};

// One row of the table: act does something in the dialog, effect tells whether the widget or the
// image handling now has the result. The dialog is given as the address of its name constant and
// is looked up when the row runs.
struct EffectCase {
  const char* what;
  const QString* dialog;
  std::function<void(VyxDialog*)> act;
  std::function<bool(const Shown&)> effect;
};

void SetBoxes(VyxDialog* dialog, std::initializer_list<double> values) {
  int index = 0;
  // The boxes are addressed by index, so the order of the boxes in a dialog matters: {150, 400}
  // fills box 0 with the low cut and box 1 with the high cut. Boxes beyond the list keep their
  // value.
  for (double value : values) NthChild<QDoubleSpinBox>(dialog, index++)->setValue(value);
}

TEST_F(DialogsOnWidget, WhatAPersonDoesInADialogReachesTheWidget) {
  // The rows run one after another on the same widget and nothing is reset between them, so each
  // starts from what the earlier ones left. The order matters: the percentage cuts start from the
  // full range that the min/max row set.
  const EffectCase cases[] = {
      {"colour map", &VYX_DIALOG_COLOURMAP,
       [](VyxDialog* d) {
         // The list must be filled before an item can be chosen. If the name were absent, value(0)
         // would give a null item and the check of the colour map's name would fail instead of the
         // test crashing.
         d->SetInitialParameter(VYX_DIALOG_PARAM_COLOURMAP_LIST, QStringList{"real", "cool"});
         auto* maps = NthChild<QListWidget>(d, 0);
         maps->setCurrentItem(maps->findItems("cool", Qt::MatchExactly).value(0));
       },
       [](const Shown& s) { return s.facade->get_ActualColorMapName() == "cool"; }},
      {"scaling", &VYX_DIALOG_COLOURMAP, [](VyxDialog* d) { Click(d, "Logarithmic"); },
       [](const Shown& s) { return s.facade->get_ColorScalingTypeStr() == "LOGARITHMIC"; }},
      {"cut levels", &VYX_DIALOG_CUTVALUES,
       [](VyxDialog* d) {
         SetBoxes(d, {150, 400});
         Click(d, "Apply");
       },
       [](const Shown& s) { return s.facade->get_CutLevelMin() == 150 && s.facade->get_CutLevelMax() == 400; }},
      {"min/max cuts", &VYX_DIALOG_CUTVALUES, [](VyxDialog* d) { Click(d, "Min/Max"); },
       [](const Shown& s) {
         return s.facade->get_CutLevelMin() == s.facade->get_ImagePixelMin() &&
                s.facade->get_CutLevelMax() == s.facade->get_ImagePixelMax();
       }},
      {"quarter turn", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "Rotate +90°"); },
       [](const Shown& s) { return s.facade->get_RotateFlag(); }},
      {"scale", &VYX_DIALOG_SCALEROTATECUT, [](VyxDialog* d) { Click(d, "+"); },
       [](const Shown& s) { return std::abs(s.view->transform().m11() - 6.0) < 1e-9; }},
      {"bias store", &VYX_DIALOG_BIAS,
       [](VyxDialog* d) {
         NthChild<QLineEdit>(d, 0)->setText("dark");
         Click(d, "Store current image");
       },
       [](const Shown& s) {
         // The slot is number 0 for the image handling and number 1 in the dialog's list.
         return s.facade->GetBiasSlotName(0) == "dark" &&
                NthChild<QListWidget>(s.dialog, 0)->item(0)->text() == "1: dark";
       }},
      {"percentage cuts", &VYX_DIALOG_PVCM,
       [](VyxDialog* d) {
         NthChild<QComboBox>(d, 0)->setCurrentText("50");
         Click(d, "Set");
       },
       [](const Shown& s) {
         double low = 0, high = 0;
         // The expected cuts are computed afresh for 50 per cent. The last condition asks for a
         // range narrower than the image's, so the full range left by the min/max row cannot pass
         // for a result.
         s.facade->GetCutValuesPercentageFromImage(50, &low, &high);
         return s.facade->get_CutLevelMin() == low && s.facade->get_CutLevelMax() == high &&
                high - low < s.facade->get_ImagePixelMax() - s.facade->get_ImagePixelMin();
       }},
      {"draw mode", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { Click(d, "Ellipse"); },
       [](const Shown& s) { return s.view->GetDraw()->get_DrawMode() == "ellipse"; }},
      {"line width", &VYX_DIALOG_GRAPHICALELEMENTS, [](VyxDialog* d) { NthChild<QSpinBox>(d, 0)->setValue(5); },
       [](const Shown& s) { return s.widget->get_overlay_properties().line_width_px == 5; }},
      {"statistic rectangle mode", &VYX_DIALOG_STATISTIC, [](VyxDialog* d) { Click(d, "Draw rectangle"); },
       [](const Shown& s) { return s.view->GetDraw()->get_DrawMode() == "statistic"; }},
      {"pick mode", &VYX_DIALOG_PICKOBJECT, [](VyxDialog* d) { Click(d, "Pick"); },
       [](const Shown& s) { return s.view->GetDraw()->get_DrawMode() == "pick"; }},
      {"distance mode", &VYX_DIALOG_DISTANCE, [](VyxDialog* d) { Click(d, "Draw line"); },
       [](const Shown& s) { return s.view->GetDraw()->get_DrawMode() == "distance"; }},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.what);
    VyxDialog* dialog = DialogNamed(*c.dialog);
    ASSERT_NE(dialog, nullptr);
    // Each dialog is shown before it is used and hidden after the check, so at most one dialog of
    // the table is open at a time.
    dialog->show();
    c.act(dialog);
    EXPECT_TRUE(c.effect(Shown{widget.get(), view, facade, dialog}))
        << facade->get_CutLevelMin() << " " << facade->get_CutLevelMax();
    dialog->hide();
  }
}

TEST_F(DialogsOnWidget, FlipsOfTheDialogAreTheWidgetsImageAxisMirrors) {
  // The signal carries the horizontal flip first and the vertical one second. The three clicks go
  // through (false, true), (true, true) and (true, false), which shows that each box changes its
  // own axis and leaves the other as it was.
  QSignalSpy status(widget.get(), SIGNAL(UpdateFlipStatus(bool, bool)));
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
  dialog->show();
  Click(dialog, "Flip vertical");
  // last() must not be called on an empty list, so the test stops here when the click sent no
  // signal.
  ASSERT_FALSE(status.isEmpty());
  EXPECT_EQ(status.last(), (QList<QVariant>{false, true}));
  Click(dialog, "Flip horizontal");
  EXPECT_EQ(status.last(), (QList<QVariant>{true, true}));
  Click(dialog, "Flip vertical");
  EXPECT_EQ(status.last(), (QList<QVariant>{true, false}));
}

TEST_F(DialogsOnWidget, TheHduDialogLoadsOneHduOfTheFileItListed) {
  vyx::test::FitsImage primary;
  // The two HDUs differ in both sizes, 4 x 3 and 16 x 8, so the width and height read after
  // loading tell which one was taken.
  primary.axes = {4, 3};
  primary.values = vyx::test::Ramp(12);
  vyx::test::FitsImage second;
  second.axes = {16, 8};
  second.values = vyx::test::Ramp(128);
  second.extname = "SCI2";
  const std::string path = dir.file("two.fits");
  vyx::test::FitsTestWriter(path).addImage(primary).addImage(second).close();

  VyxDialog* hdu = DialogNamed(VYX_DIALOG_HDU);
  hdu->show();
  NthChild<QLineEdit>(hdu, 0)->setText(QString::fromStdString(path));
  Click(hdu, "List");
  auto* table = NthChild<QTableWidget>(hdu, 0);
  ASSERT_EQ(table->rowCount(), 2) << "the widget's answer does not replace the dialog's listing";
  // Rows count from 0 with the primary HDU first, so row 1 is the second image. Column 2 shows the
  // extension's name.
  EXPECT_EQ(table->item(1, 2)->text(), "SCI2");
  table->selectRow(1);
  Click(hdu, "Load selected");
  EXPECT_EQ(facade->get_ImageWidth(), 16);
  EXPECT_EQ(facade->get_ImageHeight(), 8);
  Click(hdu, "Load all as one");
  // The images are 4 and 16 wide. Set edge to edge they would need 20 columns; the 32 expected
  // here gives each of the two the width of the widest.
  EXPECT_EQ(facade->get_ImageWidth(), 2 * 16);
}

TEST_F(DialogsOnWidget, StatisticsOfADrawnRectangleShowAndAreReturned) {
  // No reply yet: the command has opened its dialog and waits for it to be confirmed.
  EXPECT_TRUE(Run("statistics").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_STATISTIC);
  ASSERT_TRUE(dialog->isVisible());
  Drag(2, 3, 9, 11);
  // The expectation is worked out from the pixel formula and not taken from the widget. Both
  // corner pixels belong to the rectangle: 8 columns times 9 rows are 72 pixels. The star is too
  // far away to count, so the minimum is 108, the maximum 131 and the mean 119.5.
  double sum = 0, squares = 0, low = 1e300, high = -1e300;
  for (int y = 3; y <= 11; ++y) {
    for (int x = 2; x <= 9; ++x) {
      const double v = std::round(StarValue(x, y));
      sum += v;
      squares += v * v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  EXPECT_EQ(dialog->findChild<QLabel*>("npix")->text(), "72");
  EXPECT_EQ(dialog->findChild<QLabel*>("min")->text().toDouble(), low);
  // The text in the dialog is held to 1e-4 while the reply below must agree to 1e-6. The minimum
  // is a whole number and is compared exactly.
  EXPECT_NEAR(dialog->findChild<QLabel*>("mean")->text().toDouble(), sum / 72, 1e-4);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u) << "one reply";
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  ASSERT_EQ(numbers.size(), 9u) << replies.back();
  // The reply holds the corners x1, y1, x2, y2, then minimum, maximum, mean, rms and the number of
  // pixels. The rms is the root of the mean square, not the scatter about the mean.
  EXPECT_EQ(numbers[0], 2);
  EXPECT_EQ(numbers[3], 11);
  EXPECT_EQ(numbers[4], low);
  EXPECT_EQ(numbers[5], high);
  EXPECT_NEAR(numbers[6], sum / 72, 1e-6);
  EXPECT_NEAR(numbers[7], std::sqrt(squares / 72), 1e-6);
  EXPECT_FALSE(dialog->isVisible());
}

// A corner of the drawn rectangle dragged by its handle: the statistics shown and replied are those
// of the new rectangle.
TEST_F(DialogsOnWidget, DraggingACornerHandleOfTheStatisticsRectangleRecomputesItsStatistics) {
  EXPECT_TRUE(Run("statistics").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_STATISTIC);
  Drag(2, 3, 9, 11);
  ASSERT_EQ(dialog->findChild<QLabel*>("npix")->text(), "72");
  // The handle of the corner at pixel (9, 11) is placed when the rectangle is painted.
  const QPointF corner = view->mapToScene(At(9, 11));
  // The test waits, while events are processed, until the topmost item at the corner is a handle.
  // A press sent before that would not take hold of the handle and the drag would not resize the
  // rectangle.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<CornerGrabber*>(view->itemAt(At(9, 11))) != nullptr; }))
      << "no handle at " << corner.x() << " " << corner.y();
  // The corner moves from (9, 11) to (12, 9) while (2, 3) stays, which gives 11 columns times 7
  // rows, 77 pixels. The minimum remains 108, but the maximum falls from 131 to 130 and the mean
  // from 119.5 to 119, so old results would be noticed.
  DragHeld(9, 11, 12, 9);
  double sum = 0, low = 1e300, high = -1e300;
  for (int y = 3; y <= 9; ++y) {
    for (int x = 2; x <= 12; ++x) {
      const double v = std::round(StarValue(x, y));
      sum += v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  EXPECT_EQ(dialog->findChild<QLabel*>("npix")->text(), "77");
  EXPECT_EQ(dialog->findChild<QLabel*>("min")->text().toDouble(), low);
  EXPECT_EQ(dialog->findChild<QLabel*>("max")->text().toDouble(), high);
  EXPECT_NEAR(dialog->findChild<QLabel*>("mean")->text().toDouble(), sum / 77, 1e-4);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  ASSERT_EQ(numbers.size(), 9u) << replies.back();
  EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.begin() + 4), (std::vector<double>{2, 3, 12, 9}));
  EXPECT_EQ(numbers[8], 77);
}

// The same for the end of a measured line.
TEST_F(DialogsOnWidget, DraggingAnEndHandleOfTheDistanceLineMeasuresTheNewLine) {
  EXPECT_TRUE(Run("distance").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_DISTANCE);
  // From (5, 5) to (8, 9) the line runs 3 pixels in x and 4 in y, so its length is 5. Moving the
  // end to (11, 13) makes that 6, 8 and 10. All are whole numbers and can be compared as text.
  Drag(5, 5, 8, 9);
  ASSERT_EQ(dialog->findChild<QLabel*>("pixels")->text(), "5");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<CornerGrabber*>(view->itemAt(At(8, 9))) != nullptr; }));
  DragHeld(8, 9, 11, 13);
  EXPECT_EQ(dialog->findChild<QLabel*>("pixels")->text(), "10");
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  // The reply gives the distance in x, in y and the length. Its fourth word is a dash for this
  // image, so the reply is compared as text and not parsed into numbers.
  EXPECT_EQ(replies.back(), "OK: 6 8 10 -");
}

TEST_F(DialogsOnWidget, APickOnTheStarShowsItsCentre) {
  EXPECT_TRUE(Run("pick").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_PICKOBJECT);
  ASSERT_TRUE(dialog->isVisible());
  // The click falls on a neighbour of the star's centre, and still the dialog must show 20.3 and
  // 17.6.
  ClickPixel(21, 18);
  EXPECT_NEAR(dialog->findChild<QLabel*>("x")->text().toDouble(), kStarX, 0.05);
  EXPECT_NEAR(dialog->findChild<QLabel*>("y")->text().toDouble(), kStarY, 0.05);
  // The full width at half maximum of a Gaussian is 2 * sqrt(2 ln 2), about 2.3548, times its
  // sigma: 4.71 pixels here.
  EXPECT_NEAR(dialog->findChild<QLabel*>("fwhm_x")->text().toDouble(), 2.3548 * kSigma, 0.3);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  ExpectStarPicked();
}

// A star on a flat background, elongated along 30 degrees from +x towards +y of the image's axes.
constexpr double kTiltDegrees = 30.0;
double TiltedStarValue(int x, int y) {
  const double tilt = kTiltDegrees * M_PI / 180.0;
  const double dx = x - kStarX;
  const double dy = y - kStarY;
  // The offset from the centre is expressed in the star's own axes. The divisors are squared
  // sigmas: 16 makes sigma 4 along the tilt and 2.25 makes 1.5 across it, so the long axis is well
  // defined.
  const double along = dx * std::cos(tilt) + dy * std::sin(tilt);
  const double across = -dx * std::sin(tilt) + dy * std::cos(tilt);
  return std::round(100.0 + 3000.0 * std::exp(-0.5 * (along * along / 16.0 + across * across / 2.25)));
}

// The difference of two axis directions in degrees, folded into -90 .. 90.
double AxisDifference(double a, double b) { return std::remainder(a - b, 180.0); }

// Pick and slit share one convention for angles: from +x towards +y of the image's axes, whatever
// the orientation of the picture (the slit stays on the image's feature, as its centre does). A
// slit typed with the star's picked centre and angle lies along the star: the drawn slit's pixels,
// found in a grab of the view and taken back to image coordinates, run along the picked angle.
TEST_F(DialogsOnWidget, ASlitAtThePickedAngleLiesAlongTheStarInEveryOrientation) {
  std::vector<double> values;
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) values.push_back(TiltedStarValue(x, y));
  }
  widget->AttachDataFile(QString::fromStdString(WriteImage("tilted.fits", kSize, kSize, values)));
  widget->SetCutValues(100, 3100);
  // The slit's pixels are found by this exact colour later, so it must be one that the picture
  // itself does not show.
  const QColor slit_colour(255, 0, 255);
  widget->DialogParameterChanged(VYX_DIALOG_GRAPHICALELEMENTS, VYX_DIALOG_PARAM_LINE_COLOR, slit_colour);
  // The spy is created once and keeps the emissions of all five rounds, which is why the search
  // for the pick below goes on to the last match.
  QSignalSpy sent(widget.get(), &VyxImageWidget::SetChangedDialogParameter);
  const struct {
    int quarters;
    bool mirrored;
  } orientations[] = {{0, false}, {0, true}, {1, false}, {2, false}, {3, true}};
  int quarters = 0;
  for (const auto& orientation : orientations) {
    SCOPED_TRACE(std::to_string(orientation.quarters * 90) + (orientation.mirrored ? " mirrored" : ""));
    widget->FlipImage(orientation.mirrored, false);
    // FlipImage() sets the mirrors outright, but RotateImage() turns further from where the image
    // is. The quarters already made are therefore subtracted: going from orientation 2 to 3 turns
    // by 90 degrees, not by 270.
    widget->RotateImage(90 * (orientation.quarters - quarters));
    quarters = orientation.quarters;

    // The pick mode is set anew in each round, since the slit drawn in the round before comes
    // after that round's pick.
    widget->DialogParameterChanged(VYX_DIALOG_PICKOBJECT, VYX_DIALOG_PARAM_PICK_MODE, int(OBJECT_PICK));
    QPointF star;
    // At() fits the upright picture alone, so the widget's conversion finds the star on the
    // screen. Adding 0.5 aims at the middle of pixel (20, 18), because pixel n reaches from n to n
    // + 1 in these coordinates.
    facade->ConvertImageToCanvas(std::round(kStarX) + 0.5, std::round(kStarY) + 0.5, &star.rx(), &star.ry());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(star));
    QVariantMap pick;
    for (const QList<QVariant>& emission : sent) {
      // A later emission replaces an earlier one, so the map ends up with the newest pick.
      if (emission.at(0).toString() == VYX_DIALOG_PARAM_PICK_RETURN_VALUES) pick = emission.at(1).toMap();
    }
    ASSERT_TRUE(pick.contains("angle"));
    // The angle must stay at 30 degrees in each orientation. One measured on the screen would
    // change with every turn and mirror.
    EXPECT_NEAR(AxisDifference(pick.value("angle").toDouble(), kTiltDegrees), 0.0, 1.5);

    // The picked centre and angle go into the slit unchanged. The 30 pixels of width are the long
    // side, so the slit's long axis is the one the angle describes, and the result still fits into
    // the 40 x 40 image.
    widget->DialogParameterChanged(VYX_DIALOG_SLIT, VYX_DIALOG_PARAM_SLIT_VALUES,
                                   QVariantMap{{"x", pick.value("x")},
                                               {"y", pick.value("y")},
                                               {"width", 30.0},
                                               {"height", 6.0},
                                               {"angle", pick.value("angle")}});
    // The slit's pixels in image coordinates: their long axis and their centre.
    std::vector<QPointF> slit;
    for (const QPoint& point : ShownIn(slit_colour.rgb())) {
      // A grabbed point is the corner of a screen pixel, so half a pixel leads to its middle. The
      // inverse of the viewport transform then gives the scene point and ImageAt() the image
      // position, which removes scale, scrolling, turn and mirror.
      slit.push_back(ImageAt(view->viewportTransform().inverted().map(QPointF(point) + QPointF(0.5, 0.5))));
    }
    ASSERT_GT(slit.size(), 100u) << "the slit is drawn";
    const vyx::test::Spread drawn = vyx::test::SpreadOf(slit);
    EXPECT_NEAR(AxisDifference(drawn.axis_degrees, pick.value("angle").toDouble()), 0.0, 1.0)
        << "drawn along " << drawn.axis_degrees;
    // One pixel of tolerance covers the half pixel between the two ways of counting, where a
    // pixel's middle is n in the picked centre and n + 0.5 in the converted coordinates.
    EXPECT_NEAR(drawn.centre.x(), kStarX, 1.0);
    EXPECT_NEAR(drawn.centre.y(), kStarY, 1.0);
    if (orientation.quarters == 0 && !orientation.mirrored) KeepScreenshot(view->viewport(), "slit-over-tilted-star");
  }
}

TEST_F(DialogsOnWidget, TabularDistanceSlitAndScaleReplyOnConfirm) {
  // The region is set to 3 x 3 before the command starts. Around pixel (5, 6) it covers columns 4
  // to 6 and rows 7 down to 5, with the highest row on top, so the first cell is pixel (4, 7) with
  // the value 118.
  widget->DialogParameterChanged(VYX_DIALOG_TABULARREGION, VYX_DIALOG_PARAM_TABULAR_REGION_RESIZE, 3);
  EXPECT_TRUE(Run("tabular").empty());
  VyxDialog* tabular = DialogNamed(VYX_DIALOG_TABULARREGION);
  ClickPixel(5, 6);
  auto* table = NthChild<QTableWidget>(tabular, 0);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->verticalHeaderItem(0)->text(), "7");
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "4");
  EXPECT_EQ(table->item(0, 0)->text().toDouble(), std::round(StarValue(4, 7)));
  Click(tabular, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<double> region = ReplyNumbers(replies.back());
  // Twelve numbers are x, y and the size followed by the 9 cells, so index 3 is the first cell of
  // the top row.
  ASSERT_EQ(region.size(), 12u) << replies.back();
  EXPECT_EQ(region[3], std::round(StarValue(4, 7)));

  EXPECT_TRUE(Run("distance").empty());
  VyxDialog* distance = DialogNamed(VYX_DIALOG_DISTANCE);
  Drag(5, 5, 8, 9);
  EXPECT_EQ(distance->findChild<QLabel*>("pixels")->text(), "5");
  Click(distance, "Confirm");
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies.back(), "OK: 3 4 5 -");

  EXPECT_TRUE(Run("slit").empty());
  VyxDialog* slit = DialogNamed(VYX_DIALOG_SLIT);
  Drag(5, 5, 9, 15);
  // The drag covers 10 pixels in y, which must show up in the slit's height.
  EXPECT_GT(slit->findChild<QDoubleSpinBox*>("height")->value(), 9.0);
  Click(slit, "Confirm");
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(ReplyNumbers(replies.back()).size(), 5u) << replies.back();

  EXPECT_TRUE(Run("scale_rotate_cut").empty());
  VyxDialog* scale = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
  ASSERT_TRUE(scale->isVisible());
  Click(scale, "Rotate +90°");
  Click(scale, "Confirm");
  ASSERT_EQ(replies.size(), 4u);
  // rfind() with position 0 succeeds only at the start of the text, so this is a test for the
  // prefix. The cut levels that follow depend on the image and are left open.
  EXPECT_EQ(replies.back().rfind("OK: scale 4 rotation 90 flip 0 0 cuts ", 0), 0u) << replies.back();
}

TEST_F(DialogsOnWidget, CancelEscQuitOrClosingTheDialogRepliesCancelledOnce) {
  const std::pair<const char*, const QString*> commands[] = {{"statistics", &VYX_DIALOG_STATISTIC},
                                                             {"pick", &VYX_DIALOG_PICKOBJECT},
                                                             {"tabular", &VYX_DIALOG_TABULARREGION},
                                                             {"distance", &VYX_DIALOG_DISTANCE},
                                                             {"slit", &VYX_DIALOG_SLIT},
                                                             {"scale_rotate_cut", &VYX_DIALOG_SCALEROTATECUT}};
  for (const auto& command : commands) {
    for (const char* how : {"Cancel", "Esc", "close", "Quit"}) {
      SCOPED_TRACE(std::string(command.first) + " " + how);
      // Six commands times four ways to leave make 24 rounds on one widget. The replies pile up,
      // so each round counts from its own start, and exactly one more must have come.
      const std::size_t before = replies.size();
      EXPECT_TRUE(Run(command.first).empty());
      VyxDialog* dialog = DialogNamed(*command.second);
      ASSERT_TRUE(dialog->isVisible());
      if (std::string(how) == "Cancel" || std::string(how) == "Quit") {
        Click(dialog, how);
      } else if (std::string(how) == "Esc") {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        dialog->close();
      }
      ASSERT_EQ(replies.size(), before + 1);
      EXPECT_EQ(replies.back(), "ERROR: cancelled");
      EXPECT_FALSE(dialog->isVisible());
      // An empty mode means that the mouse no longer draws or picks. A mode left over would affect
      // what the next round does on the view.
      EXPECT_TRUE(view->GetDraw()->get_DrawMode().isEmpty());
    }
  }
}

// A pending command is answered only by the dialog it showed. Another dialog, opened from the
// context menu or left open by a withdrawn command, answers nothing when it is confirmed, cancelled
// or quit, and cannot take the command's mode away; the command's own dialog answers it afterwards.
struct OtherDialogCase {
  const char* what;
  const char* command;
  const QString* command_dialog;
  const QString* other;
  const char* withdrawn;  // the command that showed the other dialog and was withdrawn; null: from the menu
  std::function<void(VyxDialog*)> act;
};

TEST_F(DialogsOnWidget, OnlyTheDialogACommandShowedAnswersIt) {
  // The rectangle is applied from the numbers in the boxes, without the mouse, which belongs to
  // the pending command at that time. The dialog then has a result of its own to confirm, the case
  // in which a wrong answer would be possible.
  const auto confirm_rectangle = [](VyxDialog* d) {
    Click(d, "Apply rectangle");
    Click(d, "Confirm");
  };
  const auto esc = [](VyxDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
  const OtherDialogCase cases[] = {
      {"statistics confirmed", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, nullptr, confirm_rectangle},
      {"statistics cancelled", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, nullptr,
       [](VyxDialog* d) { Click(d, "Cancel"); }},
      {"statistics draws", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, nullptr,
       [](VyxDialog* d) { Click(d, "Draw rectangle"); }},
      {"left statistics escaped", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, "statistics", esc},
      {"left statistics quit", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, "statistics",
       [](VyxDialog* d) { Click(d, "Quit"); }},
      {"left statistics confirmed", "pick", &VYX_DIALOG_PICKOBJECT, &VYX_DIALOG_STATISTIC, "statistics",
       confirm_rectangle},
      {"pick picks", "statistics", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_PICKOBJECT, nullptr,
       [](VyxDialog* d) { Click(d, "Pick"); }},
      {"distance escaped", "statistics", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_DISTANCE, nullptr, esc},
      {"graphical elements draw", "statistics", &VYX_DIALOG_STATISTIC, &VYX_DIALOG_GRAPHICALELEMENTS, nullptr,
       [](VyxDialog* d) { Click(d, "Ellipse"); }},
      {"scale dialog cancelled", "tabular", &VYX_DIALOG_TABULARREGION, &VYX_DIALOG_SCALEROTATECUT, nullptr,
       [](VyxDialog* d) { Click(d, "Cancel"); }},
      {"left slit quit", "distance", &VYX_DIALOG_DISTANCE, &VYX_DIALOG_SLIT, "slit",
       [](VyxDialog* d) { Click(d, "Quit"); }},
  };
  for (const OtherDialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    VyxDialog* other = DialogNamed(*c.other);
    if (c.withdrawn != nullptr) {
      EXPECT_TRUE(Run(c.withdrawn).empty());
      // Withdrawing the command leaves its dialog open, as the visibility check below confirms.
      // The dialog then belongs to no command, though it was opened by one.
      widget->CancelRemoteCommand();
    } else {
      OpenFromMenu(*c.other);
    }
    ASSERT_TRUE(other->isVisible());
    // Counted after the withdrawal and before the new command, so whatever the withdrawn command
    // sent does not enter the comparison.
    const std::size_t before = replies.size();
    EXPECT_TRUE(Run(c.command).empty());
    VyxDialog* own = DialogNamed(*c.command_dialog);
    // Taken after the command has started, so this is the mode the command set. Buttons such as
    // "Draw rectangle" or "Ellipse" in the other dialog must leave it as it is.
    const QString mode = view->GetDraw()->get_DrawMode();
    c.act(other);
    EXPECT_EQ(replies.size(), before) << "answered: " << (replies.empty() ? "" : replies.back());
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(view->GetDraw()->get_DrawMode(), mode) << "the command keeps its mode";

    // The command's own dialog still answers it.
    Click(own, "Cancel");
    ASSERT_EQ(replies.size(), before + 1);
    EXPECT_EQ(replies.back(), "ERROR: cancelled");
    // The widget is shared by the rows, so each dialog is hidden before the next one starts. A
    // dialog still open would make the visibility checks pass without having been opened.
    for (VyxDialog* dialog : widget->findChildren<VyxDialog*>()) dialog->hide();
  }
}

TEST_F(DialogsOnWidget, APickAnsweredAfterAnotherDialogWasConfirmedIsThePick) {
  OpenFromMenu(VYX_DIALOG_STATISTIC);
  VyxDialog* statistics = DialogNamed(VYX_DIALOG_STATISTIC);
  EXPECT_TRUE(Run("pick").empty());
  // The statistics now have a finished result and are confirmed while the pick is pending. No
  // reply may come from that, and the later answer must have the pick's six numbers.
  Click(statistics, "Apply rectangle");
  Click(statistics, "Confirm");
  EXPECT_TRUE(replies.empty());
  VyxDialog* pick = DialogNamed(VYX_DIALOG_PICKOBJECT);
  ClickPixel(21, 18);
  Click(pick, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  ExpectStarPicked();
}

// A confirmed pick does not show again as the result of the next pick: the dialog starts empty and
// asks for a pick before it confirms.
TEST_F(DialogsOnWidget, ANewPickStartsWithoutTheLastResult) {
  EXPECT_TRUE(Run("pick").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_PICKOBJECT);
  ClickPixel(21, 18);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);

  EXPECT_TRUE(Run("pick").empty());
  ASSERT_TRUE(dialog->isVisible());
  for (const char* result : {"x", "y", "fwhm_x", "fwhm_y", "peak"}) {
    // The dash stands for no result. The first pick's numbers must be gone as soon as the second
    // command shows the dialog, before anything is clicked.
    EXPECT_EQ(dialog->findChild<QLabel*>(result)->text(), "-") << result;
  }
  // Confirm without a pick neither answers nor closes. The command stays pending, so the click on
  // the star that follows can still complete it.
  Click(dialog, "Confirm");
  EXPECT_EQ(replies.size(), 1u) << "nothing picked yet: " << replies.back();
  EXPECT_TRUE(dialog->isVisible());
  ClickPixel(21, 18);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 2u);
  ExpectStarPicked();
}

// A star twice as wide along y as along x: the dialog's widths are those of its major and minor
// axes and say so, beside the Gaussian sigmas along the image axes.
TEST_F(DialogsOnWidget, PickShowsTheWidthsAlongTheMajorAndMinorAxes) {
  const double sigma_x = 2.0;
  const double sigma_y = 4.0;
  std::vector<double> values;
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) {
      const double dx = (x - 20.0) / sigma_x;
      const double dy = (y - 20.0) / sigma_y;
      values.push_back(std::round(100.0 + 3000.0 * std::exp(-(dx * dx + dy * dy) / 2.0)));
    }
  }
  widget->AttachDataFile(QString::fromStdString(WriteImage("oval.fits", kSize, kSize, values)));
  EXPECT_TRUE(Run("pick").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_PICKOBJECT);
  // 25 pixels reach 12 to either side of the centre, three sigmas along the wide axis. A smaller
  // window would cut off the flanks from which that width is measured.
  widget->DialogParameterChanged(VYX_DIALOG_PICKOBJECT, VYX_DIALOG_PARAM_PICK_RECTANGLESIZE, 25);
  ClickPixel(20, 20);
  // With sigmas of 4 and 2 the widths expected are about 9.42 and 4.71. The wide axis is y, so the
  // major axis lies at 90 degrees.
  const double fwhm = 2.0 * std::sqrt(2.0 * std::log(2.0));
  ASSERT_TRUE(ShownBeside(dialog, "FWHM major")) << "no caption FWHM major";
  ASSERT_TRUE(ShownBeside(dialog, "FWHM minor"));
  EXPECT_NEAR(ShownBeside(dialog, "FWHM major")->toDouble(), fwhm * sigma_y, 0.5);
  EXPECT_NEAR(ShownBeside(dialog, "FWHM minor")->toDouble(), fwhm * sigma_x, 0.5);
  EXPECT_NEAR(ShownBeside(dialog, "Major axis angle")->toDouble(), 90.0, 1.0);
  EXPECT_NEAR(ShownBeside(dialog, "Gauss sigma y")->toDouble(), sigma_y, 0.2);
  KeepScreenshot(dialog, "vyxPickObject");
}

// The words of a reply "OK: a b c ..." as numbers; "nan" reads as NaN.
std::vector<double> ReplyValues(const std::string& reply) {
  std::vector<double> numbers;
  if (reply.rfind("OK: ", 0) != 0) return numbers;
  std::istringstream words(reply.substr(4));
  std::string word;
  while (words >> word) numbers.push_back(std::strtod(word.c_str(), nullptr));
  return numbers;
}

// A 5 x 5 region around a pixel near the image's edge: the cells off the image are empty, left out
// of the statistics and "nan" in the reply.
TEST_F(DialogsOnWidget, TabularRegionLeavesTheCellsOffTheImageOut) {
  const int width = 64;
  const int height = 48;
  // 1000 * y + x is different for each pixel as long as x stays below 1000, so a shifted row or
  // swapped axes show up in the comparison. Values reach 48064, too much for signed 16-bit pixels,
  // hence the 32-bit image.
  auto value = [](int x, int y) { return 1000.0 * y + x; };
  vyx::test::FitsImage ramp;
  ramp.bitpix = 32;
  ramp.axes = {width, height};
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x) ramp.values.push_back(value(x, y));
  }
  const std::string path = dir.file("ramp64.fits");
  vyx::test::WriteFitsImage(path, ramp);
  widget->AttachDataFile(QString::fromStdString(path));
  widget->SelectNewScale("4");

  EXPECT_TRUE(Run("tabular").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_TABULARREGION);
  ASSERT_TRUE(dialog->isVisible());
  const int x = 2;
  const int y = 3;
  // At() counts from a height of 40, so the scene point is worked out here with this image's
  // height of 48.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    view->mapFromScene(QPointF(x - 0.5, height - y + 0.5)));
  auto* table = NthChild<QTableWidget>(dialog, 0);
  ASSERT_EQ(table->rowCount(), 5);
  double sum = 0, squares = 0, low = 1e300, high = -1e300;
  int count = 0;
  std::vector<double> expected;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      // The middle cell, row 2 and column 2, is the clicked pixel, and the top row is the highest
      // y. Around (2, 3) the columns run from 0 to 4 and the rows from 5 down to 1, so column 0 is
      // off the image and 20 of the 25 cells remain.
      const int px = x - 2 + column;
      const int py = y + 2 - row;
      const bool on_image = px >= 1 && px <= width && py >= 1 && py <= height;
      const QString shown = table->item(row, column)->text();
      if (!on_image) {
        EXPECT_TRUE(shown.isEmpty()) << px << "," << py << ": " << shown.toStdString();
        // NaN marks a cell off the image in the expected list. It keeps the cell's place, so the
        // index still matches the reply, and it stays out of the sums.
        expected.push_back(std::nan(""));
        continue;
      }
      const double v = value(px, py);
      EXPECT_EQ(shown.toDouble(), v) << px << "," << py;
      expected.push_back(v);
      sum += v;
      squares += v * v;
      low = std::min(low, v);
      high = std::max(high, v);
      ++count;
    }
  }
  EXPECT_EQ(count, 20);
  EXPECT_EQ(dialog->findChild<QLabel*>("npix")->text().toInt(), count);
  EXPECT_EQ(dialog->findChild<QLabel*>("min")->text().toDouble(), low);
  EXPECT_EQ(dialog->findChild<QLabel*>("max")->text().toDouble(), high);
  EXPECT_NEAR(dialog->findChild<QLabel*>("mean")->text().toDouble(), sum / count, 1e-3);
  EXPECT_NEAR(dialog->findChild<QLabel*>("rms")->text().toDouble(), std::sqrt(squares / count), 1e-3);
  KeepScreenshot(dialog, "vyxTabularRegion");

  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<double> numbers = ReplyValues(replies.back());
  ASSERT_EQ(numbers.size(), 3u + 25u) << replies.back();
  EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.begin() + 3), (std::vector<double>{x, y, 5}));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // NaN is not equal to itself, so the empty cells are tested with isnan() and just the others
    // compared.
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(numbers[3 + i])) << "cell " << i << ": " << numbers[3 + i];
    } else {
      EXPECT_EQ(numbers[3 + i], expected[i]) << "cell " << i;
    }
  }
}

// The scale, rotate and cut dialog shows the widget's orientation, scale and cut levels whoever
// changed them: its own buttons, the control panel's slots or a remote command.
struct DisplayChange {
  const char* what;
  std::function<void(VyxImageWidget*, VyxDialog*)> change;
  // The expected state is the total after this change and those before it, not the effect of this
  // change alone. Rows cannot be reordered or removed without working out the later ones again.
  QString rotation;
  bool flip_horizontal;
  bool flip_vertical;
  QString scale;
};

TEST_F(DialogsOnWidget, TheScaleRotateCutDialogShowsTheStateWhoeverChangedIt) {
  OpenFromMenu(VYX_DIALOG_SCALEROTATECUT);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
  ASSERT_TRUE(dialog->isVisible());
  auto* horizontal = qobject_cast<QCheckBox*>(vyx::test::ButtonNamed(dialog, "Flip horizontal"));
  auto* vertical = qobject_cast<QCheckBox*>(vyx::test::ButtonNamed(dialog, "Flip vertical"));
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  const DisplayChange changes[] = {
      {"dialog turns", [](VyxImageWidget*, VyxDialog* d) { Click(d, "Rotate +90°"); }, "90°", false, false, "4"},
      {"dialog flips", [](VyxImageWidget*, VyxDialog* d) { Click(d, "Flip horizontal"); }, "90°", true, false, "4"},
      {"dialog zooms", [](VyxImageWidget*, VyxDialog* d) { Click(d, "+"); }, "90°", true, false, "6"},
      {"dialog turns back", [](VyxImageWidget*, VyxDialog* d) { Click(d, "Rotate -90°"); }, "0°", true, false, "6"},
      {"panel turns", [](VyxImageWidget* w, VyxDialog*) { w->RotateImage(90); }, "90°", true, false, "6"},
      {"panel flips", [](VyxImageWidget* w, VyxDialog*) { w->FlipImage(false, true); }, "90°", false, true, "6"},
      {"panel zooms", [](VyxImageWidget* w, VyxDialog*) { w->DecrementScale(); }, "90°", false, true, "4"},
      {"remote turn", [](VyxImageWidget* w, VyxDialog*) { w->ProcessRemoteCommand("rotate", {"c"}); }, "180°", false,
       true, "4"},
      {"remote zoom", [](VyxImageWidget* w, VyxDialog*) { w->ProcessRemoteCommand("scale", {"2"}); }, "180°", false,
       true, "2"},
  };
  for (const DisplayChange& c : changes) {
    SCOPED_TRACE(c.what);
    c.change(widget.get(), dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("rotation")->text(), c.rotation);
    EXPECT_EQ(horizontal->isChecked(), c.flip_horizontal);
    EXPECT_EQ(vertical->isChecked(), c.flip_vertical);
    EXPECT_EQ(dialog->findChild<QLabel*>("scale")->text(), c.scale);
  }
  // The cut levels are set on the widget with the dialog open, and its two boxes must follow
  // without being opened again.
  widget->SetCutValues(150, 400);
  EXPECT_EQ(NthChild<QDoubleSpinBox>(dialog, 0)->value(), 150);
  EXPECT_EQ(NthChild<QDoubleSpinBox>(dialog, 1)->value(), 400);
  KeepScreenshot(dialog, "vyxScaleRotateCut");
}

// Cancel gives back the orientation, scale and cut levels the dialog was shown with, and the
// command is answered "cancelled"; Confirm keeps them and answers with them.
TEST_F(DialogsOnWidget, CancellingTheScaleRotateCutDialogRestoresWhatItShowedFirst) {
  widget->SetCutValues(120, 900);
  // One screen pixel of the picture is kept as drawn. Comparing it after each Cancel shows that
  // the picture itself came back, not just the flags and numbers.
  const QRgb before = ShownAt(10.5, 20.5);
  // Confirm comes last because it keeps the changes. The three ways of cancelling before it each
  // hand the next round the original state.
  for (const char* end : {"Cancel", "Esc", "Quit", "Confirm"}) {
    SCOPED_TRACE(end);
    const std::size_t replied = replies.size();
    EXPECT_TRUE(Run("scale_rotate_cut").empty());
    VyxDialog* dialog = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
    Click(dialog, "Rotate +90°");
    Click(dialog, "Flip vertical");
    Click(dialog, "+");
    NthChild<QDoubleSpinBox>(dialog, 0)->setValue(200);
    NthChild<QDoubleSpinBox>(dialog, 1)->setValue(300);
    Click(dialog, "Apply");
    // The new cuts must really be in force before the dialog is left. Otherwise the check for 120
    // and 900 afterwards would pass without anything having been restored.
    ASSERT_EQ(facade->get_CutLevelMin(), 200);
    if (std::string(end) == "Esc") {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      Click(dialog, end);
    }
    ASSERT_EQ(replies.size(), replied + 1);
    if (std::string(end) == "Confirm") {
      EXPECT_EQ(replies.back(), "OK: scale 6 rotation 90 flip 0 1 cuts 200 300");
      EXPECT_TRUE(facade->get_RotateFlag());
      continue;
    }
    EXPECT_EQ(replies.back(), "ERROR: cancelled");
    EXPECT_FALSE(facade->get_RotateFlag());
    EXPECT_FALSE(facade->get_FlipXFlag());
    EXPECT_FALSE(facade->get_FlipYFlag());
    EXPECT_EQ(facade->get_CutLevelMin(), 120);
    EXPECT_EQ(facade->get_CutLevelMax(), 900);
    EXPECT_NEAR(view->transform().m11(), 4.0, 1e-9);
    EXPECT_EQ(ShownAt(10.5, 20.5), before);
  }
  // Shown by someone else than the widget, the dialog has nothing to go back to: Cancel keeps the
  // turn rather than guess.
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
  // show() is called directly, so the widget has not noted a state to return to. The image still
  // has the quarter turn and the vertical flip of the confirmed round. The turn back to 0 degrees
  // must survive Cancel, and the flip is untouched.
  dialog->show();
  Click(dialog, "Rotate -90°");
  Click(dialog, "Cancel");
  EXPECT_FALSE(facade->get_RotateFlag()) << "the turn stays";
  EXPECT_TRUE(facade->get_FlipXFlag()) << "the mirror of the image's y axis stays";
}

// "Use min/max as cuts" of a window whose pixels are all equal would give no cut range: refused
// with the reason, as in the cut values dialog, and the cut levels stay.
TEST_F(DialogsOnWidget, MinMaxOfAFlatWindowIsNoCutRange) {
  widget->SetCutValues(120, 900);
  OpenFromMenu(VYX_DIALOG_STATISTIC);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_STATISTIC);
  // The boxes are x1, y1, x2, y2, so this window is the single pixel (7, 9). Minimum and maximum
  // are both 125 and the pair would have no width.
  SetBoxes(dialog, {7, 9, 7, 9});
  Click(dialog, "Apply rectangle");
  ASSERT_EQ(dialog->findChild<QLabel*>("npix")->text(), "1");
  Click(dialog, "Use min/max as cuts");
  EXPECT_EQ(facade->get_CutLevelMin(), 120);
  EXPECT_EQ(facade->get_CutLevelMax(), 900);
  bool explained = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    explained = explained || label->text() == "The low cut must be below the high cut.";
  }
  EXPECT_TRUE(explained);
  KeepScreenshot(dialog, "vyxStatistic");
  // Sends an equal pair past the dialog straight to the widget, which must keep the old cuts on
  // its own account.
  widget->DialogParameterChanged(VYX_DIALOG_STATISTIC, VYX_DIALOG_PARAM_CURRENT_CUT_VALUES, QVariantList{100.0, 100.0});
  EXPECT_EQ(facade->get_CutLevelMin(), 120) << "the widget refuses the pair too";
  // A window with different values is accepted by the same button, and the low cut becomes its
  // minimum, 108.
  SetBoxes(dialog, {2, 3, 9, 11});
  Click(dialog, "Apply rectangle");
  Click(dialog, "Use min/max as cuts");
  EXPECT_EQ(facade->get_CutLevelMin(), dialog->findChild<QLabel*>("min")->text().toDouble());
}

// A refused Apply's reason belongs to the values refused: it goes when the dialog is shown again
// (by the widget, with the current cut levels, or by anyone) and when a value changes.
TEST_F(DialogsOnWidget, ARefusedCutPairsReasonGoesWithItsValues) {
  widget->SetCutValues(120, 900);
  const QString reason = "The low cut must be below the high cut.";
  for (const QString* name : {&VYX_DIALOG_CUTVALUES, &VYX_DIALOG_SCALEROTATECUT}) {
    SCOPED_TRACE(name->toStdString());
    OpenFromMenu(*name);
    VyxDialog* dialog = DialogNamed(*name);
    ASSERT_TRUE(dialog->isVisible());
    const auto explained = [dialog, &reason] {
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == reason) return true;
      }
      return false;
    };
    const auto refuse = [&] {
      // Read at each call rather than assumed to be 120, because the first dialog's round leaves
      // other cut levels behind for the second.
      const double low = facade->get_CutLevelMin();
      SetBoxes(dialog, {300, 200});
      Click(dialog, "Apply");
      EXPECT_TRUE(explained());
      EXPECT_EQ(facade->get_CutLevelMin(), low);
    };
    refuse();
    Click(dialog, "Quit");
    OpenFromMenu(*name);
    EXPECT_FALSE(explained()) << "shown again with the cut levels";
    refuse();
    // Hiding and showing the window directly does not hand the dialog new cut levels, so the
    // refused 300 and 200 are still in the boxes. The reason must go all the same.
    dialog->hide();
    dialog->show();
    EXPECT_FALSE(explained()) << "shown again, the refused values still in the boxes";
    refuse();
    // With 110 below the 200 still in the other box the pair is valid, so the Apply that follows
    // is accepted.
    NthChild<QDoubleSpinBox>(dialog, 0)->setValue(110);
    EXPECT_FALSE(explained()) << "a value changed";
    Click(dialog, "Apply");
    EXPECT_EQ(facade->get_CutLevelMin(), 110);
    Click(dialog, "Quit");
  }
}

// The measured line, the statistics rectangle and the marked points stay on the pixels they were
// placed on through turns and flips, and go with their image when another file is loaded.
TEST_F(DialogsOnWidget, MarksFollowTheImageAndGoWithIt) {
  EXPECT_TRUE(Run("distance").empty());
  Drag(5, 5, 8, 9);
  Click(DialogNamed(VYX_DIALOG_DISTANCE), "Confirm");
  EXPECT_TRUE(Run("statistics").empty());
  Drag(2, 3, 9, 11);
  Click(DialogNamed(VYX_DIALOG_STATISTIC), "Confirm");
  EXPECT_TRUE(Run("select_points").empty());
  ClickPixel(30, 30);
  // Return on the view ends the selection of points and sends the third reply.
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(replies.size(), 3u);
  ASSERT_EQ(SceneElements<VyxGraphicalElementCross>().size(), 1);
  auto crossAt = [this] {
    // The element is looked up at each call, since a turn or a new file may replace it. value(0)
    // is null for an empty list, so the number of elements is asserted before the lambda is used.
    return ImageAt(SceneElements<VyxGraphicalElementCross>().value(0)->sceneBoundingRect().center());
  };
  const QPointF cross = crossAt();
  EXPECT_NEAR(cross.x(), 30.0, 1.0) << "on the marked pixel";
  EXPECT_NEAR(cross.y(), 30.0, 1.0);
  ASSERT_EQ(SceneElements<VyxGraphicalElementRefLine>().size(), 1);
  ASSERT_EQ(SceneElements<VyxGraphicalElementStatRectangle>().size(), 1);
  auto lineEnds = [this] {
    VyxGraphicalElementRefLine* line = SceneElements<VyxGraphicalElementRefLine>().value(0);
    return std::make_pair(ImageAt(line->mapToScene(line->Start())), ImageAt(line->mapToScene(line->End())));
  };
  // The pixels under the rectangle's corners.
  auto rectanglePixels = [this] {
    VyxGraphicalElementStatRectangle* box = SceneElements<VyxGraphicalElementStatRectangle>().value(0);
    // The rectangle is widened to whole scene units and then entered by half a unit, which lands
    // in the middle of its corner pixels. Scene x from 1.5 to 8.5 gives the points 1.5 and 8.5,
    // that is pixels 2 and 9. Edges at 1 and 9 would give the same.
    const QRectF scene = QRectF(box->mapToScene(box->Start()), box->mapToScene(box->End())).normalized();
    const QPointF a = ImageAt(QPointF(std::floor(scene.left()) + 0.5, std::floor(scene.top()) + 0.5));
    const QPointF b = ImageAt(QPointF(std::ceil(scene.right()) - 0.5, std::ceil(scene.bottom()) - 0.5));
    // A turn or a flip can exchange the corners, so the smaller and larger coordinates are sorted
    // out again. QRect built from two points includes both of them.
    return QRect(QPoint(int(std::floor(std::min(a.x(), b.x()))), int(std::floor(std::min(a.y(), b.y())))),
                 QPoint(int(std::floor(std::max(a.x(), b.x()))), int(std::floor(std::max(a.y(), b.y())))));
  };
  const auto line = lineEnds();
  const QRect pixels = rectanglePixels();
  EXPECT_EQ(pixels, QRect(QPoint(2, 3), QPoint(9, 11)));
  const std::pair<const char*, std::function<void()>> moves[] = {{"turn", [this] { widget->RotateImage(90); }},
                                                                 {"flip", [this] { widget->FlipImage(true, false); }},
                                                                 {"turn and flip back", [this] {
                                                                    widget->RotateImage(-90);
                                                                    // This sets the horizontal mirror off and the
                                                                    // vertical one on, so the last round does not return
                                                                    // to the start but checks the one mirror that had
                                                                    // not been tried.
                                                                    widget->FlipImage(false, true);
                                                                  }}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.first);
    move.second();
    ASSERT_EQ(SceneElements<VyxGraphicalElementRefLine>().size(), 1);
    const auto now = lineEnds();
    // The line's ends must come back exactly, apart from rounding. Small errors per turn would add
    // up over the three moves, since each is compared with the first position.
    EXPECT_NEAR(now.first.x(), line.first.x(), 1e-6);
    EXPECT_NEAR(now.first.y(), line.first.y(), 1e-6);
    EXPECT_NEAR(now.second.x(), line.second.x(), 1e-6);
    EXPECT_NEAR(now.second.y(), line.second.y(), 1e-6);
    ASSERT_EQ(SceneElements<VyxGraphicalElementStatRectangle>().size(), 1);
    EXPECT_EQ(rectanglePixels(), pixels);
    // A cross stands at whole scene units: on a corner of the marked pixel.
    ASSERT_EQ(SceneElements<VyxGraphicalElementCross>().size(), 1);
    EXPECT_NEAR(crossAt().x(), cross.x(), 1.0);
    EXPECT_NEAR(crossAt().y(), cross.y(), 1.0);
    if (std::string(move.first) == "turn") KeepScreenshot(widget.get(), "image-marks-after-a-turn");
  }
  widget->AttachDataFile(QString::fromStdString(WriteImage("small.fits", 4, 3, vyx::test::Ramp(12))));
  EXPECT_TRUE(SceneElements<VyxGraphicalElementRefLine>().empty());
  EXPECT_TRUE(SceneElements<VyxGraphicalElementStatRectangle>().empty());
  EXPECT_TRUE(SceneElements<VyxGraphicalElementCross>().empty());
  OpenFromMenu(VYX_DIALOG_STATISTIC);
  EXPECT_EQ(DialogNamed(VYX_DIALOG_STATISTIC)->findChild<QLabel*>("npix")->text(), "-");
}

// A turn or a flip draws the marks where they lie now in one redraw (the graphics control is sent
// the elements once) and computes none of their results again: their pixels are the same. Only a
// change across the screen axes swaps the flip buttons, whoever turned the image.
TEST_F(DialogsOnWidget, ATurnOrAFlipRedrawsTheMarksOnceAndComputesNothingAgain) {
  const std::pair<const char*, const QString*> marks[] = {
      {"distance", &VYX_DIALOG_DISTANCE}, {"statistics", &VYX_DIALOG_STATISTIC}, {"slit", &VYX_DIALOG_SLIT}};
  for (const auto& [command, dialog] : marks) {
    EXPECT_TRUE(Run(command).empty());
    Drag(5, 5, 9, 15);
    Click(DialogNamed(*dialog), "Confirm");
  }
  ASSERT_EQ(replies.size(), 3u);
  // Both dialogs are open during the moves, so the list of elements and any statistics computed
  // again have somewhere to go and would be seen by the spy.
  OpenFromMenu(VYX_DIALOG_GRAPHICSCONTROL);
  OpenFromMenu(VYX_DIALOG_STATISTIC);
  QSignalSpy parameters(widget.get(), &VyxImageWidget::SetChangedDialogParameter);
  QSignalSpy swaps(widget.get(), &VyxImageWidget::Swap);
  // Counts the emissions for one parameter since the last clear(). The parameter's name is the
  // first argument of the signal.
  const auto sent = [&parameters](const QString& key) {
    int count = 0;
    for (const QList<QVariant>& parameter : parameters) count += parameter.at(0).toString() == key ? 1 : 0;
    return count;
  };
  const struct {
    const char* what;
    std::function<void()> move;
    // A quarter turn exchanges the screen axes and is expected to send one swap. A flip or a half
    // turn keeps each image axis on its screen axis and sends none.
    int swaps;
  } moves[] = {{"turn", [this] { widget->RotateImage(90); }, 1},
               {"flip", [this] { widget->FlipImage(true, false); }, 0},
               {"half turn", [this] { widget->RotateImage(180); }, 0},
               {"turn by the scale dialog",
                [this] {
                  // The dialog is opened inside the move, after the spies were cleared, so opening
                  // it must not send the list of elements either. It also fixes the state that the
                  // Cancel at the end goes back to.
                  OpenFromMenu(VYX_DIALOG_SCALEROTATECUT);
                  Click(DialogNamed(VYX_DIALOG_SCALEROTATECUT), "Rotate -90°");
                },
                1}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.what);
    parameters.clear();
    swaps.clear();
    move.move();
    EXPECT_EQ(sent(VYX_DIALOG_PARAM_GRAPHICSCONTROL_IDLIST), 1);
    for (const QString& result :
         {VYX_DIALOG_PARAM_STATISTIC_VALUES, VYX_DIALOG_PARAM_DISTANCE_VALUES, VYX_DIALOG_PARAM_SLIT_VALUES}) {
      EXPECT_EQ(sent(result), 0) << result.toStdString();
    }
    EXPECT_EQ(swaps.count(), move.swaps);
    EXPECT_EQ(SceneElements<VyxGraphicalElementSlit>().size(), 1);
  }
  // The scale dialog's Cancel turns the image back: across the screen axes again.
  swaps.clear();
  Click(DialogNamed(VYX_DIALOG_SCALEROTATECUT), "Cancel");
  EXPECT_EQ(swaps.count(), 1);
}

// The slit a dialog drew goes when it is cancelled; a confirmed one stays, shows when the dialog
// opens again, and goes when the next slit command starts.
TEST_F(DialogsOnWidget, TheSlitShownIsTheSlitTheDialogShows) {
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_SLIT);
  for (const char* end : {"Cancel", "Quit"}) {
    SCOPED_TRACE(end);
    EXPECT_TRUE(Run("slit").empty());
    Drag(5, 5, 9, 15);
    ASSERT_EQ(SceneElements<VyxGraphicalElementSlit>().size(), 1);
    Click(dialog, end);
    EXPECT_EQ(replies.back(), "ERROR: cancelled");
    EXPECT_TRUE(SceneElements<VyxGraphicalElementSlit>().empty());
    OpenFromMenu(VYX_DIALOG_SLIT);
    // A width of 0 is the dialog without a slit: the cancelled one is gone from the picture and
    // from the boxes.
    EXPECT_EQ(dialog->findChild<QDoubleSpinBox*>("width")->value(), 0.0);
    dialog->hide();
  }

  EXPECT_TRUE(Run("slit").empty());
  Drag(5, 5, 9, 15);
  Click(dialog, "Confirm");
  const std::vector<double> slit = ReplyNumbers(replies.back());
  ASSERT_EQ(slit.size(), 5u) << replies.back();
  ASSERT_EQ(SceneElements<VyxGraphicalElementSlit>().size(), 1);
  OpenFromMenu(VYX_DIALOG_SLIT);
  // The reply's five numbers come in this order, and the boxes carry these object names, so each
  // box can be compared with its own number.
  const char* const names[] = {"x", "y", "width", "height", "angle"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(dialog->findChild<QDoubleSpinBox*>(names[i])->value(), slit[i], 1e-3) << names[i];
  }
  KeepScreenshot(dialog, "vyxSlit");
  // Cancel goes back to what the dialog showed when it was opened. That was the confirmed slit, so
  // the slit stays.
  Click(dialog, "Cancel");
  EXPECT_EQ(SceneElements<VyxGraphicalElementSlit>().size(), 1) << "nothing drawn since it opened";
  const std::size_t replied = replies.size();
  EXPECT_TRUE(Run("slit").empty());
  EXPECT_EQ(replies.size(), replied);
  EXPECT_TRUE(SceneElements<VyxGraphicalElementSlit>().empty()) << "a new slit starts";
  Click(dialog, "Confirm");
  EXPECT_EQ(replies.size(), replied) << "no slit placed yet";
}

// Closing all dialogs ends the pending command's dialog as its Cancel does (what it changed goes
// back) and leaves no Cancel behind: a dialog shown later by someone else keeps what is done in it.
struct CloseAllCase {
  const char* what;
  const char* command;  // null: the dialog opened from the context menu
  const QString* dialog;
  std::function<void(VyxDialog*)> change;
  // Whether a change stays, after the dialogs were closed or after the later Cancel.
  std::function<bool()> stays;
};

TEST_F(DialogsOnWidget, ClosingAllDialogsLeavesNoCancelBehind) {
  const auto draw_slit = [this](VyxDialog* d) {
    // A command has already switched the drawing on. When the dialog is merely shown later the
    // mode is empty, and the button must be pressed first or the drag would draw nothing.
    if (view->GetDraw()->get_DrawMode().isEmpty()) Click(d, "Draw slit");
    Drag(5, 5, 9, 15);
  };
  const auto slit_shown = [this] { return SceneElements<VyxGraphicalElementSlit>().size() == 1; };
  const auto turn = [](VyxDialog* d) { Click(d, "Rotate +90°"); };
  const auto turned = [this] { return facade->get_RotateFlag(); };
  const CloseAllCase cases[] = {
      {"slit command", "slit", &VYX_DIALOG_SLIT, draw_slit, slit_shown},
      {"scale command", "scale_rotate_cut", &VYX_DIALOG_SCALEROTATECUT, turn, turned},
      {"scale dialog from the menu", nullptr, &VYX_DIALOG_SCALEROTATECUT, turn, turned},
  };
  for (const CloseAllCase& c : cases) {
    SCOPED_TRACE(c.what);
    VyxDialog* dialog = DialogNamed(*c.dialog);
    const std::size_t replied = replies.size();
    if (c.command != nullptr) {
      EXPECT_TRUE(Run(c.command).empty());
    } else {
      OpenFromMenu(*c.dialog);
    }
    c.change(dialog);
    // The change must have happened before the dialogs are closed, or the test for its
    // disappearance would mean nothing.
    ASSERT_TRUE(c.stays());
    widget->CloseAllDialogs();
    EXPECT_FALSE(dialog->isVisible());
    if (c.command != nullptr) {
      ASSERT_EQ(replies.size(), replied + 1);
      EXPECT_EQ(replies.back(), "ERROR: cancelled");
      EXPECT_FALSE(c.stays()) << "the command's dialog went back to what it showed first";
    } else {
      EXPECT_EQ(replies.size(), replied);
      EXPECT_TRUE(c.stays()) << "closed, not cancelled";
      // In this case the turn was kept, so it is undone by hand. The change below is again a
      // quarter turn, and two of them would leave the rotation flag off.
      widget->RotateImage(-90);
    }

    // Shown directly and not by the widget. If closing had left the earlier state in store, this
    // Cancel would bring it back and undo the new change.
    dialog->show();
    c.change(dialog);
    Click(dialog, "Cancel");
    EXPECT_TRUE(c.stays()) << "nothing to go back to";
    EXPECT_EQ(replies.size(), replied + (c.command != nullptr ? 1 : 0));
    // Loading the star again removes the slit, as marks go with their image. The turn is taken
    // back separately, so the next case starts upright.
    widget->AttachDataFile(QString::fromStdString(dir.file("star.fits")));
    if (facade->get_RotateFlag()) widget->RotateImage(-90);
  }
}

// The bias dialog's status line speaks of the slots as they are.
TEST_F(DialogsOnWidget, TheBiasStatusFollowsTheSlots) {
  OpenFromMenu(VYX_DIALOG_BIAS);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_BIAS);
  auto status = [dialog] {
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      // The status line is recognised by how its text begins. Matches are joined, so a second line
      // left over from an earlier action would make the comparison fail.
      if (label->text().startsWith("Slot") || label->text().startsWith("All")) texts.append(label->text());
    }
    return texts.join('|');
  };
  for (const char* clear : {"Clear", "Clear all"}) {
    SCOPED_TRACE(clear);
    // Row 1 is the second slot, yet storing fills the first, which is free in both rounds. Row 0
    // is then selected so that Clear empties the slot just filled.
    NthChild<QListWidget>(dialog, 0)->setCurrentRow(1);
    Click(dialog, "Store current image");
    ASSERT_EQ(status(), "Slot 1 filled.");
    NthChild<QListWidget>(dialog, 0)->setCurrentRow(0);
    Click(dialog, clear);
    EXPECT_EQ(facade->GetBiasSlotName(0), "");
    EXPECT_EQ(status(), std::string(clear) == "Clear" ? "Slot 1 cleared." : "All slots cleared.");
  }
  KeepScreenshot(dialog, "vyxBias");
}

// The graphics control lists every element, checked while it is shown; showing only the checked
// ones, a kind or a tag changes what is drawn, and the dialog shows the result.
TEST_F(DialogsOnWidget, GraphicsControlShowsAndHidesWhatItLists) {
  VyxDialog* elements = DialogNamed(VYX_DIALOG_GRAPHICALELEMENTS);
  OpenFromMenu(VYX_DIALOG_GRAPHICALELEMENTS);
  const std::pair<const char*, std::array<double, 4>> drawings[] = {
      {"Line", {3, 3, 12, 12}}, {"Rectangle", {15, 5, 25, 12}}, {"Text", {5, 30, 12, 34}}};
  auto* text = elements->findChild<QLineEdit*>("text");
  ASSERT_NE(text, nullptr);
  text->setText("M31");
  for (const auto& drawing : drawings) {
    Click(elements, drawing.first);
    Drag(drawing.second[0], drawing.second[1], drawing.second[2], drawing.second[3]);
  }
  EXPECT_EQ(view->GetDraw()->get_Text(), "M31") << "texts say what the dialog's text field says";
  // Leaves the drawing mode, so that later mouse events do not add elements to the three counted
  // below.
  Click(elements, "None");
  KeepScreenshot(elements, "vyxGraphicalElements");
  OpenFromMenu(VYX_DIALOG_GRAPHICSCONTROL);
  VyxDialog* control = DialogNamed(VYX_DIALOG_GRAPHICSCONTROL);
  auto* list = NthChild<QListWidget>(control, 0);
  auto listed = [list] {
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
      // A plus marks a checked row and a minus an unchecked one, so one string comparison covers
      // names, order and state.
      rows.append(list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? "+" : "-"));
    }
    return rows.join(',').toStdString();
  };
  // The elements drawn, by kind: whether each is on screen.
  auto drawn = [this] {
    std::string shown;
    for (int kind : {VYX_OVERLAY_LINE, VYX_OVERLAY_RECTANGLE, VYX_OVERLAY_TEXT}) {
      bool on = false;
      for (QGraphicsItem* item : view->scene()->items()) {
        // One visible element of a kind is enough for a 1. The digits stand for line, rectangle
        // and text in that order, so "101" means that the rectangle alone is hidden.
        on = on || (item->type() == QGraphicsItem::UserType + kind && item->isVisible());
      }
      shown += on ? "1" : "0";
    }
    return shown;
  };
  EXPECT_EQ(listed(), "Line: 1+,Rectangle: 2+,Text: 3+");
  EXPECT_EQ(drawn(), "111");
  list->item(1)->setCheckState(Qt::Unchecked);
  Click(control, "Show only checked");
  EXPECT_EQ(drawn(), "101");
  KeepScreenshot(control, "vyxGraphicsControl");
  KeepScreenshot(widget.get(), "image-with-line-and-text");
  control->hide();
  OpenFromMenu(VYX_DIALOG_GRAPHICSCONTROL);
  EXPECT_EQ(listed(), "Line: 1+,Rectangle: 2-,Text: 3+") << "opened again, it shows what is hidden";
  // The box for the whole kind follows as well: its one rectangle is hidden.
  EXPECT_FALSE(qobject_cast<QCheckBox*>(vyx::test::ButtonNamed(control, "Rectangles"))->isChecked());

  for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(Qt::Unchecked);
  Click(control, "Show only checked");
  EXPECT_EQ(drawn(), "000") << "none checked: none shown";
  Click(control, "All elements");
  EXPECT_EQ(drawn(), "111");
  EXPECT_EQ(listed(), "Line: 1+,Rectangle: 2+,Text: 3+");
  // Switches a kind off directly, without "Show only checked". The list and the box for all
  // elements must both follow at once.
  Click(control, "Lines");
  EXPECT_EQ(drawn(), "011");
  EXPECT_EQ(listed(), "Line: 1-,Rectangle: 2+,Text: 3+");
  EXPECT_FALSE(qobject_cast<QCheckBox*>(vyx::test::ButtonNamed(control, "All elements"))->isChecked());
}

// The graphical elements dialog shows the draw mode the widget is in, also one another dialog or a
// remote command started: none of its element modes then.
TEST_F(DialogsOnWidget, GraphicalElementsShowsTheDrawModeTheWidgetIsIn) {
  OpenFromMenu(VYX_DIALOG_GRAPHICALELEMENTS);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_GRAPHICALELEMENTS);
  auto checked = [dialog] {
    QString mode;
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
      // The texts of the checked buttons are strung together, so two checked at once would be
      // noticed and none at all gives an empty string.
      if (button->isChecked()) mode += button->text();
    }
    return mode.toStdString();
  };
  Click(dialog, "Ellipse");
  EXPECT_EQ(checked(), "Ellipse");
  EXPECT_TRUE(Run("statistics").empty());
  EXPECT_EQ(checked(), "") << "the statistics rectangle is no element mode of the dialog";
  Click(DialogNamed(VYX_DIALOG_STATISTIC), "Cancel");
  // After the cancelled command the widget has no draw mode, which the dialog shows as "None".
  // During the command no button was checked, because its mode is not one the dialog offers.
  EXPECT_EQ(checked(), "None");
}

}  // namespace

namespace {

// A float image (values row 1 first) in a file of its own.
std::string WriteFloatImage(const std::string& path, int width, int height, const std::vector<double>& values) {
  vyx::test::FitsImage image;
  // In FITS a BITPIX of -32 means 32-bit floating point. The values come in as doubles, so a test
  // that compares exactly must use values a float can hold.
  image.bitpix = -32;
  image.axes = {width, height};
  image.values = values;
  vyx::test::WriteFitsImage(path, image);
  return path;
}

// The median as numpy gives it: of an even count the mean of the two central values.
double MedianOf(std::vector<double> values) {
  // Sorts its own copy, so the caller's order is kept. The list must not be empty: for n = 0 the
  // index n / 2 - 1 would wrap around.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The share in per cent of the values within low..high.
double ShareWithin(const std::vector<double>& values, double low, double high) {
  // Both limits count as inside. A NaN would be counted in the total but never as inside, so the
  // share is meant for lists of finite values.
  const auto within = std::count_if(values.begin(), values.end(), [&](double v) { return v >= low && v <= high; });
  return 100.0 * static_cast<double>(within) / static_cast<double>(values.size());
}

}  // namespace

// A float image with a block of NaN (undefined) and two infinite pixels: statistics and the
// tabular region, asked for remotely, leave them out; the dialogs show how many and "nan".
TEST_F(DialogsOnWidget, StatisticsAndTabularLeaveOutPixelsWithoutAValue) {
  using vyx::test::NonFiniteImage;
  const int width = NonFiniteImage::kWidth;
  const int height = NonFiniteImage::kHeight;
  auto value_at = NonFiniteImage::Value;
  const std::vector<double> values = NonFiniteImage::Values();
  const std::vector<double> finite = NonFiniteImage::Finite();
  widget->AttachDataFile(QString::fromStdString(WriteFloatImage(dir.file("block.fits"), width, height, values)));
  widget->SelectNewScale("4");
  // Does what At() does, but with the height of this image.
  auto at = [&](int x, int y) { return view->mapFromScene(QPointF(x - 0.5, height - y + 0.5)); };

  EXPECT_TRUE(Run("statistics").empty());
  VyxDialog* statistics = DialogNamed(VYX_DIALOG_STATISTIC);
  // Dragging from pixel (1, 1) to the opposite corner takes in the whole image, so the
  // expectations can be formed from the list of finite values.
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 1));
  QTest::mouseMove(view->viewport(), at(width, height));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(width, height));
  Click(statistics, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  ASSERT_EQ(numbers.size(), 9u) << replies.back();
  EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.begin() + 4), (std::vector<double>{1, 1, width, height}));
  EXPECT_EQ(numbers[4], *std::min_element(finite.begin(), finite.end()));
  EXPECT_EQ(numbers[5], *std::max_element(finite.begin(), finite.end()));
  EXPECT_NEAR(numbers[6], std::accumulate(finite.begin(), finite.end(), 0.0) / finite.size(), 1e-6);
  // 578 pixels were counted and 22 left out, 600 together.
  EXPECT_EQ(numbers[8], 578);
  const auto* statistics_left_out = statistics->findChild<QLabel*>("left_out");
  ASSERT_NE(statistics_left_out, nullptr);
  EXPECT_EQ(statistics_left_out->text(), "22");

  EXPECT_TRUE(Run("tabular").empty());
  VyxDialog* tabular = DialogNamed(VYX_DIALOG_TABULARREGION);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(11, 6));
  auto* table = NthChild<QTableWidget>(tabular, 0);
  ASSERT_EQ(table->rowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Pixel (11, 6) is the middle, so the columns run from 9 to 13 and the rows from 8 down to
      // 4. Of the 25 cells 16 have a value and 9 are left out.
      const double expected = value_at(9 + column, 8 - row);
      const QString shown = table->item(row, column)->text();
      if (std::isnan(expected)) {
        EXPECT_EQ(shown, "nan") << 9 + column << "," << 8 - row;
      } else {
        EXPECT_EQ(shown.toDouble(), expected) << 9 + column << "," << 8 - row;
      }
    }
  }
  const auto* tabular_left_out = tabular->findChild<QLabel*>("left_out");
  ASSERT_NE(tabular_left_out, nullptr);
  EXPECT_EQ(tabular_left_out->text(), "9");
  EXPECT_EQ(tabular->findChild<QLabel*>("npix")->text(), "16");
  KeepScreenshot(tabular, "vyxTabularRegion-nan");
  Click(tabular, "Confirm");
  const std::vector<double> cells = ReplyValues(replies.back());
  ASSERT_EQ(cells.size(), 3u + 25u) << replies.back();
  for (int i = 0; i < 25; ++i) {
    // The reply lists the cells row by row from the top. Cell 7, for example, is column 2 of row
    // 1, pixel (11, 7).
    const double expected = value_at(9 + i % 5, 8 - i / 5);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(cells[3 + i])) << i;
    } else {
      EXPECT_EQ(cells[3 + i], expected) << i;
    }
  }
}

// The histogram dialog on values 0.2008 .. 0.7999: the median is theirs, Set for 90 per cent sets
// cuts that enclose 90 per cent and the picture shows them; on a flat image Set is refused.
TEST_F(DialogsOnWidget, HistogramOfAFloatImageSetsCutsThatEncloseThePercentage) {
  // A fixed seed makes each run draw the same numbers. They are reduced to float before they are
  // kept, as the file will hold them, so the median and the share are worked out from the values
  // the widget reads.
  std::mt19937 random(50);
  std::uniform_real_distribution<double> uniform(0.2008, 0.7999);
  std::vector<double> values;
  for (int i = 0; i < 2500; ++i) values.push_back(static_cast<float>(uniform(random)));
  widget->AttachDataFile(QString::fromStdString(WriteFloatImage(dir.file("uniform.fits"), 50, 50, values)));
  widget->SelectNewScale("2");
  OpenFromMenu(VYX_DIALOG_PVCM);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_PVCM);
  ASSERT_TRUE(dialog->isVisible());
  const std::optional<QString> median = ShownBeside(dialog, "Median");
  ASSERT_TRUE(median);
  EXPECT_NEAR(median->toDouble(), MedianOf(values), 1e-7) << median->toStdString();

  NthChild<QComboBox>(dialog, 0)->setCurrentText("90");
  Click(dialog, "Set");
  const double low = facade->get_CutLevelMin();
  const double high = facade->get_CutLevelMax();
  EXPECT_NEAR(NthChild<QDoubleSpinBox>(dialog, 0)->value(), low, 1e-6);
  EXPECT_NEAR(NthChild<QDoubleSpinBox>(dialog, 1)->value(), high, 1e-6);
  EXPECT_GE(ShareWithin(values, low, high), 90.0);
  // 90 per cent of 2500 values are 2250. Staying below 90.5 allows at most 12 more, so cuts that
  // are merely wide enough do not pass.
  EXPECT_LT(ShareWithin(values, low, high), 90.5);
  // The picture spreads the values between the cuts over the colour map.
  QSet<QRgb> colours;
  for (int y = 1; y <= 50; ++y) {
    // At scale 2 image pixel x begins at screen column (x - 1) * 2, and the picture's rows run
    // downwards from y = 50. One screen pixel is taken from each image pixel.
    for (int x = 1; x <= 50; ++x) colours.insert(ShownAt((x - 1) * 2 + 0.5, (50 - y) * 2 + 0.5));
  }
  EXPECT_GT(colours.size(), 100);
  KeepScreenshot(dialog, "vyxPVCM-float");

  widget->AttachDataFile(
      QString::fromStdString(WriteFloatImage(dir.file("flat.fits"), 50, 50, std::vector<double>(2500, 0.25))));
  // Cuts different from the image's single value 0.25 are set first, so that a Set wrongly carried
  // out would be seen to change them.
  widget->SetCutValues(0.0, 1.0);
  Click(dialog, "Set");
  EXPECT_EQ(facade->get_CutLevelMin(), 0.0);
  EXPECT_EQ(facade->get_CutLevelMax(), 1.0);
  bool refused = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) refused = refused || label->text().contains("span no range");
  EXPECT_TRUE(refused);
}

// A 64 x 48 bias applied to a 200 x 150 image is refused with both sizes and not marked applied;
// applied to an image it fits it is; switched on, an image of another size later shows it is not
// subtracted from that one, and why.
TEST_F(DialogsOnWidget, ABiasOfAnotherSizeIsRefusedAndNotShownAsApplied) {
  auto ramp = [](int width, int height, double start) {
    std::vector<double> values;
    // The values rise by one per pixel and start again after 1000. The last pixel of the 64 x 48
    // bias is number 3071 and holds 10 + 71 = 81; the last one of the 200 x 150 image holds 2999.
    for (int i = 0; i < width * height; ++i) values.push_back(start + i % 1000);
    return values;
  };
  const std::string bias = WriteImage("bias.fits", 64, 48, ramp(64, 48, 10));
  const std::vector<double> large_values = ramp(200, 150, 2000);
  const QString large = QString::fromStdString(WriteImage("large.fits", 200, 150, large_values));
  const std::vector<double> fitting_values = ramp(64, 48, 3000);
  const QString fitting = QString::fromStdString(WriteImage("fitting.fits", 64, 48, fitting_values));
  widget->AttachDataFile(large);
  OpenFromMenu(VYX_DIALOG_BIAS);
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_BIAS);
  auto* slot_list = NthChild<QListWidget>(dialog, 0);
  // Line edit 1 takes the file's path; line edit 0 is the name for storing the current image. A
  // slot loaded from a file gets the file's name without its folder.
  NthChild<QLineEdit>(dialog, 1)->setText(QString::fromStdString(bias));
  Click(dialog, "Load file");
  ASSERT_EQ(facade->GetBiasSlotName(0), "bias.fits");

  slot_list->setCurrentRow(0);
  Click(dialog, "Apply");
  EXPECT_FALSE(slot_list->item(0)->text().contains("[applied]")) << slot_list->item(0)->text().toStdString();
  auto* subtraction = dialog->findChild<QLabel*>("subtraction");
  ASSERT_NE(subtraction, nullptr);
  EXPECT_TRUE(subtraction->text().contains("64 x 48")) << subtraction->text().toStdString();
  EXPECT_TRUE(subtraction->text().contains("200 x 150")) << subtraction->text().toStdString();
  // The last pixel still has its own 2999, so nothing was subtracted, not even over the part of
  // the image the bias would cover.
  EXPECT_EQ(facade->ImagePixelFromImage(200, 150), large_values.back());
  KeepScreenshot(dialog, "vyxBias-refused");

  widget->AttachDataFile(fitting);
  Click(dialog, "Apply");
  EXPECT_TRUE(slot_list->item(0)->text().contains("[applied]"));
  EXPECT_EQ(subtraction->text(), "");
  // Now the bias is really subtracted: 3071 - 81 = 2990 in the last pixel.
  EXPECT_EQ(facade->ImagePixelFromImage(64, 48), fitting_values.back() - ramp(64, 48, 10).back());

  // From here on the bias is meant for each image that is loaded. It is left out for the large
  // one, with the reason shown, and comes back for the fitting one without another Apply.
  qobject_cast<QCheckBox*>(vyx::test::ButtonNamed(dialog, "Subtract bias"))->setChecked(true);
  widget->AttachDataFile(large);
  EXPECT_FALSE(slot_list->item(0)->text().contains("[applied]"));
  EXPECT_TRUE(subtraction->text().contains("200 x 150")) << subtraction->text().toStdString();
  EXPECT_EQ(facade->ImagePixelFromImage(200, 150), large_values.back());
  widget->AttachDataFile(fitting);
  EXPECT_TRUE(slot_list->item(0)->text().contains("[applied]"));
  EXPECT_EQ(subtraction->text(), "");
}

// A table HDU with a 64-bit column, a 16-bit one with TNULL and real columns with NaN: the table
// dialog shows the integers exactly, the reals with the digits that read back, null where undefined.
TEST_F(DialogsOnWidget, TheFitsTableShowsStoredNumbersAndNulls) {
  vyx::test::FitsTable table;
  table.rows = 3;
  vyx::test::FitsColumn big{"BIG", "1K", "", {}, {}};
  // The second number is 2^53 + 1, which a double cannot hold: it would become 9007199254740992.
  // The values therefore go in as integers, and the dialog shows the right last digit only if it
  // does not pass them through a double.
  big.integers = {123456789012LL, 9007199254740993LL, -5};
  table.columns = {big,
                   {"SHORT", "1I", "", {12, -99, -7}, {}},
                   {"FLUX", "1E", "Jy", {0.1, std::nan(""), 1e-7}, {}},
                   {"PHASE", "1D", "", {2.0 / 3.0, 1e300, std::nan("")}, {}}};
  // TNULL2 belongs to the second column. Its value -99 is to be shown as null, while the
  // neighbouring -7 remains a number.
  table.keywords = {{"TNULL2", -99}};
  const std::string path = dir.file("catalogue.fits");
  vyx::test::FitsTestWriter(path).addTable(table).close();
  // The number in brackets selects the HDU, counting the primary one as 0. Attaching a table
  // brings up the table dialog by itself, with no command or menu involved.
  widget->AttachDataFile(QString::fromStdString(path + "[1]"));
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_FITSTABLE);
  ASSERT_TRUE(dialog->isVisible());
  auto* view_table = NthChild<QTableWidget>(dialog, 0);
  ASSERT_EQ(view_table->rowCount(), 3);
  auto row = [view_table](int r) {
    QStringList cells;
    for (int c = 0; c < view_table->columnCount(); ++c) cells.append(view_table->item(r, c)->text());
    return cells.join(" | ").toStdString();
  };
  // Reals appear with the fewest digits that give the stored number back. The float 0.1 is
  // therefore written as 0.1 and not with the extra digits it shows when widened to a double, and
  // two thirds as a double needs sixteen digits.
  EXPECT_EQ(row(0), "123456789012 | 12 | 0.1 | 0.6666666666666666");
  EXPECT_EQ(row(1), "9007199254740993 | null | null | 1e+300");
  EXPECT_EQ(row(2), "-5 | -7 | 1e-07 | null");
  KeepScreenshot(dialog, "vyxFITSTable-64bit-null");
}
