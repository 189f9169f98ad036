// The eighteen dialogs adopted by a real image widget: what a person does in a dialog changes what
// the widget shows or the image handling holds; the results the widget computes show in the dialog;
// interactive remote commands, driven by mouse events on the view, reply once when the dialog is
// confirmed and "ERROR: cancelled" when it is cancelled or closed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ImageWidgetFixture.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/cornerGrabber.hpp"
#include "vyx/testsupport/FitsTestWriter.h"

namespace {

using vyx::test::Click;
using vyx::test::NthChild;
using vyx::test::ReplyNumbers;
using Words = std::vector<std::string>;

constexpr int kSize = 40;
constexpr double kStarX = 20.3;
constexpr double kStarY = 17.6;
constexpr double kSigma = 2.0;

// A star on a sloping background, 40 x 40.
double StarValue(int x, int y) {
  const double r2 = (x - kStarX) * (x - kStarX) + (y - kStarY) * (y - kStarY);
  return 100.0 + x + 2.0 * y + 2000.0 * std::exp(-r2 / (2.0 * kSigma * kSigma));
}

std::vector<double> StarValues() {
  std::vector<double> values;
  for (int y = 1; y <= kSize; ++y) {
    for (int x = 1; x <= kSize; ++x) values.push_back(std::round(StarValue(x, y)));
  }
  return values;
}

class DialogsOnWidget : public vyx::test::ImageWidgetFixture {
 protected:
  DialogsOnWidget() {
    QMap<QString, VyxDialog*> dialogs;
    for (const QString& name : vyx::test::AllDialogNames()) dialogs.insert(name, VyxDialogFactory::createDialog(name));
    widget->InitializeDialogMap(dialogs);
    widget->remote_response_signal.connect([this](const std::string& text) { replies.push_back(text); });
    widget->AttachDataFile(QString::fromStdString(WriteImage("star.fits", kSize, kSize, StarValues())));
    widget->SelectNewScale("4");
    facade = ImageWidgetTestAccess::Facade(widget.get());
  }

  VyxDialog* Dialog(const QString& name) { return widget->findChild<VyxDialog*>(name, Qt::FindDirectChildrenOnly); }
  VyxDialog* DialogNamed(const QString& name) {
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
    QMouseEvent move(QEvent::MouseMove, At(x2, y2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x2, y2));
  }
  void ClickPixel(double x, double y) { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y)); }
  Words Run(const std::string& word) {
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
  VyxImageWidget* widget;
  VyxGraphicsView* view;
  vyx::ImageHandling* facade;
  VyxDialog* dialog;
};

struct EffectCase {
  const char* what;
  const QString* dialog;
  std::function<void(VyxDialog*)> act;
  std::function<bool(const Shown&)> effect;
};

void SetBoxes(VyxDialog* dialog, std::initializer_list<double> values) {
  int index = 0;
  for (double value : values) NthChild<QDoubleSpinBox>(dialog, index++)->setValue(value);
}

TEST_F(DialogsOnWidget, WhatAPersonDoesInADialogReachesTheWidget) {
  const EffectCase cases[] = {
      {"colour map", &VYX_DIALOG_COLOURMAP,
       [](VyxDialog* d) {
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
    dialog->show();
    c.act(dialog);
    EXPECT_TRUE(c.effect(Shown{widget.get(), view, facade, dialog}))
        << facade->get_CutLevelMin() << " " << facade->get_CutLevelMax();
    dialog->hide();
  }
}

TEST_F(DialogsOnWidget, FlipsOfTheDialogAreTheWidgetsImageAxisMirrors) {
  QSignalSpy status(widget.get(), SIGNAL(UpdateFlipStatus(bool, bool)));
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_SCALEROTATECUT);
  dialog->show();
  Click(dialog, "Flip vertical");
  ASSERT_FALSE(status.isEmpty());
  EXPECT_EQ(status.last(), (QList<QVariant>{false, true}));
  Click(dialog, "Flip horizontal");
  EXPECT_EQ(status.last(), (QList<QVariant>{true, true}));
  Click(dialog, "Flip vertical");
  EXPECT_EQ(status.last(), (QList<QVariant>{true, false}));
}

TEST_F(DialogsOnWidget, TheHduDialogLoadsOneHduOfTheFileItListed) {
  vyx::test::FitsImage primary;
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
  EXPECT_EQ(table->item(1, 2)->text(), "SCI2");
  table->selectRow(1);
  Click(hdu, "Load selected");
  EXPECT_EQ(facade->get_ImageWidth(), 16);
  EXPECT_EQ(facade->get_ImageHeight(), 8);
  Click(hdu, "Load all as one");
  EXPECT_EQ(facade->get_ImageWidth(), 2 * 16);
}

TEST_F(DialogsOnWidget, StatisticsOfADrawnRectangleShowAndAreReturned) {
  EXPECT_TRUE(Run("statistics").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_STATISTIC);
  ASSERT_TRUE(dialog->isVisible());
  Drag(2, 3, 9, 11);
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
  EXPECT_NEAR(dialog->findChild<QLabel*>("mean")->text().toDouble(), sum / 72, 1e-4);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u) << "one reply";
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  ASSERT_EQ(numbers.size(), 9u) << replies.back();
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<CornerGrabber*>(view->itemAt(At(9, 11))) != nullptr; }))
      << "no handle at " << corner.x() << " " << corner.y();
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
  Drag(5, 5, 8, 9);
  ASSERT_EQ(dialog->findChild<QLabel*>("pixels")->text(), "5");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<CornerGrabber*>(view->itemAt(At(8, 9))) != nullptr; }));
  DragHeld(8, 9, 11, 13);
  EXPECT_EQ(dialog->findChild<QLabel*>("pixels")->text(), "10");
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies.back(), "OK: 6 8 10 -");
}

TEST_F(DialogsOnWidget, APickOnTheStarShowsItsCentre) {
  EXPECT_TRUE(Run("pick").empty());
  VyxDialog* dialog = DialogNamed(VYX_DIALOG_PICKOBJECT);
  ASSERT_TRUE(dialog->isVisible());
  ClickPixel(21, 18);
  EXPECT_NEAR(dialog->findChild<QLabel*>("x")->text().toDouble(), kStarX, 0.05);
  EXPECT_NEAR(dialog->findChild<QLabel*>("y")->text().toDouble(), kStarY, 0.05);
  EXPECT_NEAR(dialog->findChild<QLabel*>("fwhm_x")->text().toDouble(), 2.3548 * kSigma, 0.3);
  Click(dialog, "Confirm");
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<double> numbers = ReplyNumbers(replies.back());
  ASSERT_EQ(numbers.size(), 6u) << replies.back();
  EXPECT_NEAR(numbers[0], kStarX, 0.05);
  EXPECT_NEAR(numbers[1], kStarY, 0.05);
}

TEST_F(DialogsOnWidget, TabularDistanceSlitAndScaleReplyOnConfirm) {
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
  EXPECT_EQ(replies.back().rfind("OK: scale 4 rotation 90 flip 0 0 cuts ", 0), 0u) << replies.back();
}

TEST_F(DialogsOnWidget, CancelEscOrClosingTheDialogRepliesCancelledOnce) {
  const std::pair<const char*, const QString*> commands[] = {{"statistics", &VYX_DIALOG_STATISTIC},
                                                             {"pick", &VYX_DIALOG_PICKOBJECT},
                                                             {"tabular", &VYX_DIALOG_TABULARREGION},
                                                             {"distance", &VYX_DIALOG_DISTANCE},
                                                             {"slit", &VYX_DIALOG_SLIT},
                                                             {"scale_rotate_cut", &VYX_DIALOG_SCALEROTATECUT}};
  for (const auto& command : commands) {
    for (const char* how : {"Cancel", "Esc", "close"}) {
      SCOPED_TRACE(std::string(command.first) + " " + how);
      const std::size_t before = replies.size();
      EXPECT_TRUE(Run(command.first).empty());
      VyxDialog* dialog = DialogNamed(*command.second);
      ASSERT_TRUE(dialog->isVisible());
      if (std::string(how) == "Cancel") {
        Click(dialog, "Cancel");
      } else if (std::string(how) == "Esc") {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        dialog->close();
      }
      ASSERT_EQ(replies.size(), before + 1);
      EXPECT_EQ(replies.back(), "ERROR: cancelled");
      EXPECT_FALSE(dialog->isVisible());
      EXPECT_TRUE(view->GetDraw()->get_DrawMode().isEmpty());
    }
  }
}

}  // namespace
