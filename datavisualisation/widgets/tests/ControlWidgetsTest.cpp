// Control widgets wired to an image widget by signal and slot texts, as the viewers connect them:
// the buttons drive the image widget, its state comes back to the controls.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "ImageWidgetFixture.h"
#include "vyx/widgets/vyxCubeNavigationWidget.hpp"
#include "vyx/widgets/vyxScaleButtonsWidget.hpp"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;

// Connects single controls to the fixture's image widget by signature text and checks both
// directions: clicks change the image widget, and its announcements set the labels and enabled
// states. Signature texts are resolved at run time and a mismatch gives no compile error, so each
// connect is asserted before it is used.
class ControlWidgets : public ImageWidgetFixture {};

// Starts at scale 1 and walks through the list: up to 2, down twice to 1/2, up again to 1, then
// back to the default.
TEST_F(ControlWidgets, ScaleButtonsStepTheImageWidget) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("flat.fits", 4, 3, Ramp(12))));
  VyxScaleButtonsWidget buttons;
  ASSERT_TRUE(QObject::connect(&buttons, SIGNAL(IncrementScale()), widget.get(), SLOT(IncrementScale())));
  ASSERT_TRUE(QObject::connect(&buttons, SIGNAL(DecrementScale()), widget.get(), SLOT(DecrementScale())));
  ASSERT_TRUE(QObject::connect(&buttons, SIGNAL(SetToDefaultScale()), widget.get(), SLOT(SetToDefaultScale())));
  // A default other than 1 lets the last check tell "back to the default" from "back to 1:1".
  widget->setProperty("DefaultScale", "1/2");
  QSignalSpy labels(widget.get(), &VyxImageWidget::UpdateScaleFactor);
  buttons.findChild<QPushButton*>("incrementButton")->click();
  EXPECT_EQ(labels.last().at(0).toString(), "2");
  buttons.findChild<QPushButton*>("decrementButton")->click();
  buttons.findChild<QPushButton*>("decrementButton")->click();
  EXPECT_EQ(labels.last().at(0).toString(), "1/2");
  // Moves off 1/2 first, otherwise the default button would have nothing to change and the last
  // label would pass without it.
  buttons.findChild<QPushButton*>("incrementButton")->click();
  // The button says what it does: the default scale, not 1:1.
  auto* reset = buttons.findChild<QPushButton*>("defaultButton");
  EXPECT_EQ(reset->text(), "Default");
  EXPECT_EQ(reset->toolTip(), "The default scale");
  reset->click();
  EXPECT_EQ(labels.last().at(0).toString(), "1/2");
}

// The image widget owns the current plane. The buttons only ask for a step, and the label and the
// enabled states follow from the plane and the count it announces.
TEST_F(ControlWidgets, CubeNavigationStepsAndFollowsThePlane) {
  vyx::test::FitsImage cube;
  cube.bitpix = -32;
  // Three planes of 4 x 3 pixels, so the ramp needs 4 * 3 * 3 = 36 values.
  cube.axes = {4, 3, 3};
  cube.values = Ramp(36);
  const std::string path = dir.file("cube.fits");
  vyx::test::WriteFitsImage(path, cube);
  VyxCubeNavigationWidget navigation;
  ASSERT_TRUE(
      QObject::connect(&navigation, SIGNAL(DecrementLayer(const int)), widget.get(), SLOT(DecrementLayer(const int))));
  ASSERT_TRUE(
      QObject::connect(&navigation, SIGNAL(IncrementLayer(const int)), widget.get(), SLOT(IncrementLayer(const int))));
  ASSERT_TRUE(QObject::connect(widget.get(), SIGNAL(CurrentLayer(const int, const int)), &navigation,
                               SLOT(CurrentLayer(const int, const int))));
  EXPECT_FALSE(navigation.isEnabled()) << "no cube yet";
  widget->AttachDataFile(QString::fromStdString(path));
  auto* label = navigation.findChild<QLabel*>("layerLabel");
  auto* back = navigation.findChild<QToolButton*>("backButton");
  auto* forward = navigation.findChild<QToolButton*>("forwardButton");
  EXPECT_TRUE(navigation.isEnabled());
  // Planes are shown counted from 1, and a newly loaded cube starts at the first, where there is
  // no step back.
  EXPECT_EQ(label->text(), "1 / 3");
  EXPECT_FALSE(back->isEnabled());
  forward->click();
  forward->click();
  EXPECT_EQ(label->text(), "3 / 3");
  // The third plane is the last, so the way forward closes. The step back below shows that the
  // other button was opened again.
  EXPECT_FALSE(forward->isEnabled());
  back->click();
  EXPECT_EQ(label->text(), "2 / 3");

  // Loading a flat image after the cube has to take the navigation away again, not just leave it
  // off at the start.
  widget->AttachDataFile(QString::fromStdString(WriteImage("flat.fits", 4, 3, Ramp(12))));
  EXPECT_FALSE(navigation.isEnabled()) << "a single plane";
}

}  // namespace
