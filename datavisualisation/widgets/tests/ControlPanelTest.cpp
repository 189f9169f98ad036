// The ten control widgets wired to an image widget as the standard viewer wires them: each control
// drives the image widget, the image widget's state comes back to the controls, and an update of a
// control never echoes back as a request.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>

#include "ImageWidgetFixture.h"
#include "ViewerWiring.h"
#include "dialogs/DialogTestParts.h"
#include "vyx/ImageHandling.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/dialogs/vyxDialogFactory.hpp"
#include "vyx/dialogs/vyxDialogIds.hpp"
#include "vyx/testsupport/QtWarnings.h"

namespace {

using vyx::test::ExpectedColour;
using vyx::test::Ramp;

// Each test starts from a fresh standard viewer whose widgets are already wired, given a logger
// and exposed on screen. An action enters through a viewer signal, a click on a control or a slot
// of the image widget. Its effect is then read at the other end: a spied signal, the text or state
// of a control, or the pixels of a grabbed widget. Connections deliver at once unless a test says
// that a change is queued, and then the events must be processed before the result is read.
class ControlPanel : public ::testing::Test {
 protected:
  // Fatal gtest assertions can't be used in a constructor, so a failed check here is recorded and
  // the test body still runs.
  ControlPanel() {
    EXPECT_EQ(vyx::test::ConnectAll(panel.Connections()), 0);
    panel.image->set_logger(&log.logger);
    panel.data_stream->set_logger(&log.logger);
    panel.viewer.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel.viewer));
    // Tests read the scale from this view's transform and use it to turn scene points into
    // viewport pixels and back. The lookup depends on the object name that the image widget gives
    // its view.
    view = panel.image->findChild<QGraphicsView*>("vyxGraphicsView");
  }

  // Loads a 4 x 3 ramp 100, 110, ... 210 through the viewer's signal.
  void LoadRamp() {
    // The arguments of Ramp are count, start and step, so the last value is 100 + 11 * 10 = 210.
    // The rows hold 100 to 130, 140 to 170 and 180 to 210. The file is loaded by the time the emit
    // returns, and callers check the controls straight after it.
    emit panel.viewer.AttachDataFile(
        QString::fromStdString(vyx::test::WriteImageFile(dir.file("ramp.fits"), 4, 3, Ramp(12, 100, 10))));
  }

  // Finds a descendant by type and object name. A miss is recorded with the name and the null
  // pointer is still returned, because a fatal assertion can't leave a function that returns a
  // value.
  template <typename Child>
  Child* child(QWidget* parent, const char* name) {
    auto* found = parent->findChild<Child*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Members are destroyed in reverse order, so the panel goes first, while the logger its widgets
  // were given and the directory of its files still exist. Keep the panel declared after both.
  vyx::test::TempDir dir{"panel"};
  vyx::test::TestLogger log;
  vyx::test::StandardViewerPanel panel;
  QGraphicsView* view = nullptr;
};

// Follows the levels in both directions. A load or a button of the image's own range moves the
// boxes, and only Apply sends the boxes' values out as a request.
TEST_F(ControlPanel, CutValuesApplyAutoMinMaxAndFollowTheImage) {
  auto* low = child<QDoubleSpinBox>(panel.cut_values, "lowSpinBox");
  auto* high = child<QDoubleSpinBox>(panel.cut_values, "highSpinBox");
  EXPECT_EQ(low->value(), 10.0) << "start values from the properties";
  EXPECT_EQ(high->value(), 240.0);
  // The spy is in place before the load, so a request echoed by the boxes while they take the new
  // levels 100 and 210 would be counted.
  QSignalSpy requests(panel.cut_values, &VyxCutValuesWidget::SetCutValues);
  LoadRamp();
  EXPECT_EQ(low->value(), 100.0) << "the boxes follow the image widget's levels";
  EXPECT_EQ(high->value(), 210.0);
  EXPECT_EQ(requests.count(), 0) << "an update is no request";

  // Made after the load, so the levels announced by the load don't count.
  QSignalSpy cuts(panel.image, &VyxImageWidget::CurrentCutValues);
  low->setValue(140);
  high->setValue(160);
  child<QPushButton>(panel.cut_values, "applyButton")->click();
  // Two changed boxes and one click give one announcement: editing a box sends nothing by itself,
  // and Apply sends both levels together.
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.last().at(0).toDouble(), 140.0);
  EXPECT_EQ(cuts.last().at(1).toDouble(), 160.0);
  child<QPushButton>(panel.cut_values, "minMaxButton")->click();
  EXPECT_EQ(low->value(), 100.0);
  EXPECT_EQ(high->value(), 210.0);
  child<QPushButton>(panel.cut_values, "autoButton")->click();
  // One announcement each for Apply, min/max and auto. The last two reach the image widget without
  // passing through SetCutValues, so the request count below stays at 1.
  EXPECT_EQ(cuts.count(), 3);
  EXPECT_EQ(requests.count(), 1) << "only Apply asked for levels";
}

// The buttons mirror along the screen's axes, while the image widget keeps its flips along the
// image's axes. A quarter turn exchanges the two, so the buttons trade labels and keep their
// checked states.
TEST_F(ControlPanel, FlipRotateDrivesTheImageAndSwapsOnlyTheLabels) {
  LoadRamp();
  auto* flip_x = child<QPushButton>(panel.flip_rotate, "flipXButton");
  auto* flip_y = child<QPushButton>(panel.flip_rotate, "flipYButton");
  auto* rotate = child<QPushButton>(panel.flip_rotate, "rotateButton");
  // Kept as found, so the test follows the label from button to button without depending on its
  // wording.
  const QString horizontal_label = flip_x->text();
  QSignalSpy turns(panel.flip_rotate, &VyxFlipRotateWidget::RotateImage);
  QSignalSpy status(panel.image, &VyxImageWidget::UpdateFlipStatus);
  flip_x->click();
  // The status carries the x flip first and the y flip second.
  ASSERT_EQ(status.count(), 1);
  EXPECT_TRUE(status.last().at(0).toBool());
  EXPECT_FALSE(status.last().at(1).toBool());

  rotate->click();
  ASSERT_EQ(turns.count(), 1);
  EXPECT_EQ(turns.last().at(0).toInt(), 90) << "RotateClockwise is set";
  EXPECT_EQ(flip_x->text(), horizontal_label) << "the swap is queued";
  // Delivers the queued label swap. Without this the buttons would still show the labels from
  // before the turn.
  QCoreApplication::processEvents();
  EXPECT_EQ(flip_y->text(), horizontal_label) << "after a quarter turn the y mirror lies along the screen's x";
  EXPECT_TRUE(flip_x->isChecked()) << "the swap keeps the states";
  EXPECT_FALSE(flip_y->isChecked());

  // The property is read at the next click. The turn of -90 undoes the earlier 90, so the labels
  // end up where they began.
  panel.flip_rotate->setProperty("RotateClockwise", false);
  rotate->click();
  EXPECT_EQ(turns.last().at(0).toInt(), -90);
  QCoreApplication::processEvents();
  EXPECT_EQ(flip_x->text(), horizontal_label);

  // Called on the image widget itself, past the buttons, so the changed checks can only come from
  // the status it sends back.
  panel.image->FlipImage(false, true);
  EXPECT_FALSE(flip_x->isChecked()) << "the status follows the image widget";
  EXPECT_TRUE(flip_y->isChecked());
}

// The form sets the scale list before the wiring; the image widget announces it when shown.
TEST(ControlPanelStart, ScaleListSetBeforeTheWiringReachesTheControl) {
  // The fixture isn't used here because its constructor makes the connections, and this list has
  // to be set before them.
  vyx::test::StandardViewerPanel panel;
  panel.image->setProperty("ScaleFactorList", "1/4,1,4");
  EXPECT_EQ(vyx::test::ConnectAll(panel.Connections()), 0);
  // The connections didn't exist when the list was set, so showing the widget is what brings the
  // list to the combo box.
  panel.viewer.show();
  auto* box = panel.image_scale->findChild<QComboBox*>("scaleComboBox");
  // Three scales from the list and one more entry that the control adds, "fit", which the next
  // test checks by name.
  ASSERT_EQ(box->count(), 4);
  EXPECT_EQ(box->itemText(0), "1/4");
  EXPECT_EQ(box->currentText(), "1");
}

// The scale goes round in both directions: the list and the current scale travel from the image
// widget to the box, and a choice in the box or the auto check goes back.
TEST_F(ControlPanel, ImageScaleListSelectionLabelAndAuto) {
  LoadRamp();
  auto* box = child<QComboBox>(panel.image_scale, "scaleComboBox");
  auto* label = child<QLabel>(panel.image_scale, "scaleLabel");
  auto* automatic = child<QCheckBox>(panel.image_scale, "autoCheckBox");
  // "bad" is no scale and is dropped, and "fit" is added at the end, so the four entries are 1/2,
  // 1, 3 and fit.
  panel.image->setProperty("ScaleFactorList", "1/2,1,3,bad");
  ASSERT_EQ(box->count(), 4);
  EXPECT_EQ(box->itemText(2), "3");
  EXPECT_EQ(box->itemText(3), "fit");

  QSignalSpy labels(panel.image, &VyxImageWidget::UpdateScaleFactor);
  box->setCurrentIndex(2);
  // QComboBox sends textActivated only for a choice made by the user. Setting the index in code
  // doesn't send it, so the test does.
  emit box->textActivated(box->currentText());
  ASSERT_EQ(labels.count(), 1);
  EXPECT_EQ(labels.last().at(0).toString(), "3");
  EXPECT_TRUE(label->text().contains("3"));
  // m11 is the horizontal factor of the view's transform. It shows that the picture itself was
  // scaled, not just the label.
  EXPECT_DOUBLE_EQ(view->transform().m11(), 3.0);

  automatic->click();
  EXPECT_TRUE(panel.image->property("AutoScale").toBool());
  panel.image->SelectNewScale("1");
  EXPECT_FALSE(automatic->isChecked()) << "an explicit scale ends auto scale, shown in the box";
  EXPECT_EQ(box->currentText(), "1");
}

// The slot is called directly, so no image is needed. Its arguments are x, y, the value and the
// two sky coordinates as ready-made texts.
TEST_F(ControlPanel, CursorInfoShowsTheValuesAndHidesRows) {
  panel.cursor_info->CursorInfo(3, 2, 150.5, "01:02:03.4", "+05:06:07.8");
  EXPECT_EQ(child<QLabel>(panel.cursor_info, "xLabel")->text(), "3");
  EXPECT_EQ(child<QLabel>(panel.cursor_info, "valueLabel")->text(), "150.5");
  EXPECT_EQ(child<QLabel>(panel.cursor_info, "decLabel")->text(), "+05:06:07.8");
  // Each property governs two labels, so it appears once for each of them. The value label belongs
  // to neither property and has to stay in every case.
  const struct {
    const char* property;
    const char* label;
  } rows[] = {{"show_XY", "xLabel"}, {"show_XY", "yLabel"}, {"show_RADEC", "raLabel"}, {"show_RADEC", "decLabel"}};
  for (const auto& row : rows) {
    // isHidden tells whether the label itself was hidden, whatever the visibility of its parents.
    EXPECT_FALSE(child<QLabel>(panel.cursor_info, row.label)->isHidden());
    panel.cursor_info->setProperty(row.property, false);
    EXPECT_TRUE(child<QLabel>(panel.cursor_info, row.label)->isHidden()) << row.label;
    EXPECT_FALSE(child<QLabel>(panel.cursor_info, "valueLabel")->isHidden());
    // Switched back on because the next row may use the same property and begins by expecting its
    // label to be shown.
    panel.cursor_info->setProperty(row.property, true);
  }
}

TEST_F(ControlPanel, MagnificationFactorAndPicture) {
  LoadRamp();
  // At this scale the 4 x 3 picture covers 64 x 48 screen pixels, so (1.5, 1.5), the middle of a
  // scene pixel, is an easy target for the pointer.
  panel.image->SelectNewScale("16");
  QSignalSpy magnified(panel.image, &VyxImageWidget::MagnifiedImage);
  auto* factor = child<QComboBox>(panel.magnification, "factorComboBox");
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(1.5, 1.5)));
  // A lower bound, since one simulated move may be delivered as more than one event.
  ASSERT_GE(magnified.count(), 1);
  factor->setCurrentText("8");
  // As with the scale box, setting the text in code doesn't count as a user's choice. The pointer
  // doesn't move here, so the widget has to magnify again at the position it already has.
  emit factor->textActivated("8");
  ASSERT_GE(magnified.count(), 2) << "a new factor magnifies again";
  const QPixmap shown = child<QLabel>(panel.magnification, "magnifiedLabel")->pixmap(Qt::ReturnByValue);
  EXPECT_FALSE(shown.isNull());
}

// Checks the thumbnail by colour at computed positions, then the frame around the visible part,
// and last that a click in the thumbnail centres the image widget there.
TEST_F(ControlPanel, PanningThumbnailFrameAndClick) {
  LoadRamp();
  const QImage thumbnail = panel.panning->grab().toImage();
  // 4 x 3 scene in a 150 x 150 widget: 37.5 widget pixels per scene pixel, from y = 18.75.
  EXPECT_EQ(thumbnail.pixel(56, 37) | 0xFF000000u, ExpectedColour(190, 100, 210)) << "top row, second pixel";
  // Column 56 / 37.5 = 1.49 falls in the second pixel. Row (37 - 18.75) / 37.5 = 0.49 falls in the
  // top row and (120 - 18.75) / 37.5 = 2.7 in the bottom one. The first row of the file is drawn
  // at the bottom, so the top shows 180 + 10 = 190 and the bottom 100 + 10 = 110. Setting the
  // alpha byte on both sides leaves just the colours to compare.
  EXPECT_EQ(thumbnail.pixel(56, 120) | 0xFF000000u, ExpectedColour(110, 100, 210)) << "bottom row, second pixel";
  // The picture starts at y = 18.75, so y = 5 lies in the margin above it.
  EXPECT_EQ(thumbnail.pixel(75, 5) | 0xFF000000u, qRgb(0, 0, 0)) << "black beside the picture";

  // 40 x 30 at scale 40 is larger than the view: 3.75 widget pixels per scene pixel.
  std::vector<double> values(1200, 5.0);
  emit panel.viewer.AttachDataFile(
      QString::fromStdString(vyx::test::WriteImageFile(dir.file("wide.fits"), 40, 30, values)));
  // 40 x 30 pixels at this scale make 1600 x 1200 screen pixels, so only a part is visible and
  // there is something to frame.
  panel.image->SelectNewScale("40");
  const QImage framed = panel.panning->grab().toImage();
  const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
  // 150 / 40 = 3.75 widget pixels per scene pixel. The picture is 30 * 3.75 = 112.5 high, which
  // leaves (150 - 112.5) / 2 = 18.75 above it, the same margin as for the 4 x 3 image.
  const int frame_left = int(visible.left() * 3.75);
  bool framed_there = false;
  // Half-way down the visible part, where a row of pixels crosses the left side of the frame and
  // stays clear of its corners.
  const int frame_middle = int(18.75 + visible.center().y() * 3.75);
  // One pixel either way allows for rounding of the frame's edge. An edge at 0 would make the
  // first x -1, which is clamped to stay inside the image.
  for (int x = frame_left - 1; x <= frame_left + 1; ++x) {
    framed_there |= (framed.pixel(std::max(0, x), frame_middle) | 0xFF000000u) == qRgb(0, 255, 0);
  }
  EXPECT_TRUE(framed_there) << "the visible part is framed from x " << frame_left;
  QSignalSpy positions(panel.panning, &VyxPanningWidget::UpdatePosition);
  QTest::mouseClick(panel.panning, Qt::LeftButton, Qt::NoModifier, QPoint(85, 75));
  ASSERT_EQ(positions.count(), 1);
  // The click is turned back into scene coordinates: x = 85 / 3.75 = 22.67 and y = (75 - 18.75) /
  // 3.75 = 15.
  EXPECT_NEAR(positions.last().at(0).toDouble(), 85 / 3.75, 0.3);
  EXPECT_NEAR(positions.last().at(1).toDouble(), 15.0, 0.3);
  const QPointF centre = view->mapToScene(view->viewport()->rect().center());
  EXPECT_NEAR(centre.x(), positions.last().at(0).toDouble(), 0.1) << "the image widget centred on it";
  EXPECT_NEAR(centre.y(), positions.last().at(1).toDouble(), 0.1);
}

// Uses no broker: the requests are caught by spies, and the status is put into the widget by
// calling its slot.
TEST_F(ControlPanel, DataStreamRequestsAndStatusLamp) {
  auto* edit = child<QLineEdit>(panel.data_stream, "streamLineEdit");
  auto* lamp = child<QLabel>(panel.data_stream, "statusLamp");
  QSignalSpy attach(panel.data_stream, &VyxDataStreamWidget::AttachDataStream);
  QSignalSpy detach(panel.data_stream, &VyxDataStreamWidget::DetachDataStream);
  child<QPushButton>(panel.data_stream, "attachButton")->click();
  // The field is still empty, so Attach logs a message and sends no request.
  EXPECT_EQ(attach.count(), 0) << "nothing to attach";
  EXPECT_TRUE(log.capture.contains("No data stream given"));

  // Makes "s" the stream that the widget regards as current, which the last check of this test
  // relies on.
  panel.data_stream->CurrentStatus("s", CONNECTION_RECEIVING);
  EXPECT_EQ(lamp->property("status").toInt(), int(CONNECTION_RECEIVING));
  EXPECT_EQ(edit->text(), "s") << "the field shows the attached stream";
  emit panel.viewer.SetDataStream("rux.rr://127.0.0.1:1/broker  stream1");
  EXPECT_EQ(edit->text(), "rux.rr://127.0.0.1:1/broker  stream1");
  child<QPushButton>(panel.data_stream, "detachButton")->click();
  ASSERT_EQ(detach.count(), 1);
  // The field keeps the two blanks as they were given, while the request carries the parts joined
  // by a single blank.
  EXPECT_EQ(detach.last().at(0).toString(), "rux.rr://127.0.0.1:1/broker stream1");
  EXPECT_EQ(lamp->property("status").toInt(), int(CONNECTION_RECEIVING)) << "not the current stream: no change";
}

// The data-stream widget's Attach returns before the attach has ended; its outcome then reaches
// the lamp and the note over the picture.
TEST_F(ControlPanel, DataStreamAttachOutcomeFollowsTheClick) {
  auto* lamp = child<QLabel>(panel.data_stream, "statusLamp");
  auto* note = child<QLabel>(panel.image, "streamNote");
  QSignalSpy status(panel.image, &VyxImageWidget::CurrentConnectStatus);
  // One word can't be split into a broker URI and a stream, so the attach fails on its text and
  // needs no network.
  emit panel.viewer.SetDataStream("stream-without-broker");
  child<QPushButton>(panel.data_stream, "attachButton")->click();
  // No status may arrive inside the click. The outcome comes later through the event loop, and
  // until then the note names the stream it is working on.
  EXPECT_EQ(status.count(), 0) << "the attach runs on";
  EXPECT_EQ(note->text(), QString("Attaching to stream-without-broker") + QChar(0x2026));
  // qWaitFor processes events while it waits, which lets the outcome in. It returns as soon as the
  // status arrives, so the 30 seconds are only an upper limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return status.count() == 1; }, 30000));
  EXPECT_EQ(lamp->property("status").toInt(), int(CONNECTION_DETACHED));
  EXPECT_EQ(note->text(),
            "Could not attach to stream-without-broker: expected <broker URI> <data stream> [<remote broker URI>]");
  // The note stays up after a failure, so the reason can be read over the picture.
  EXPECT_TRUE(note->isVisible());
}

TEST_F(ControlPanel, ColourBarShowsTheColourMapAndTheAxis) {
  LoadRamp();
  // From the map's first colour at the low cut to its last at the high one.
  const QImage bar = panel.colourmap->grab().toImage();
  // The bar is inset by 8 pixels on either side, hence 16 off the width. Its last column is left +
  // width - 1.
  const int left = 8;
  const int width = panel.colourmap->width() - 16;
  // The expected colour depends on where the value lies between the cuts, so 0 and 255 in the
  // range 0 to 255 stand for the two ends, whatever the image's own levels are.
  EXPECT_EQ(bar.pixel(left, 2) | 0xFF000000u, ExpectedColour(0, 0, 255));
  EXPECT_EQ(bar.pixel(left + width - 1, 2) | 0xFF000000u, ExpectedColour(255, 0, 255));
  QSignalSpy axis(panel.image, &VyxImageWidget::UpdateColourbarAxis);
  // Changing the levels alone has to renew the axis. The spy is made after the load, so exactly
  // one update is due.
  panel.image->SetCutValues(120, 180);
  ASSERT_EQ(axis.count(), 1);
  EXPECT_EQ(axis.last().at(0).toDouble(), 120.0);
  EXPECT_EQ(axis.last().at(2).toInt(), 5);
}

// Each label of the colour bar stands over the colour that pixels of its value get: the colour under
// the label's tick in a grab of the bar is the scaling table's and colour map's colour of the
// label's value, for every scaling, of an integer and of a floating-point image. A pixel of the
// image shows that colour too.
TEST_F(ControlPanel, ColourBarLabelsStandOverTheColoursOfTheirValues) {
  const struct {
    const char* scaling;
    int bitpix;
  } cases[] = {{"LINEAR", 16},  {"LOGARITHMIC", 16},  {"SQUARE ROOT", 16},
               {"LINEAR", -32}, {"LOGARITHMIC", -32}, {"SQUARE ROOT", -32}};
  vyx::ImageHandling* facade = ImageWidgetTestAccess::Facade(panel.image);
  for (const auto& c : cases) {
    // Puts the scaling and the pixel type into each failure message, as all six cases share the
    // lines below.
    SCOPED_TRACE(std::string(c.scaling) + " bitpix " + std::to_string(c.bitpix));
    // 0, 1, ... 255 in a 16 x 16 image.
    vyx::test::FitsImage image;
    image.bitpix = c.bitpix;
    image.axes = {16, 16};
    image.values = Ramp(256);
    // The two pixel types get different file names. Cases of one type write the same file again
    // with the same contents.
    const std::string path = dir.file("ramp256-" + std::to_string(-c.bitpix) + ".fits");
    vyx::test::WriteFitsImage(path, image);
    emit panel.viewer.AttachDataFile(QString::fromStdString(path));
    // One screen pixel per scene pixel, so the image pixel checked below is a single pixel of the
    // grab.
    panel.image->SelectNewScale("1");
    // Sets the scaling the way the colour map dialog does, by a dialog name, a parameter key and a
    // value.
    panel.image->DialogParameterChanged(VYX_DIALOG_COLOURMAP, VYX_DIALOG_PARAM_SCALING_FUNCTION, c.scaling);
    panel.image->SetCutValues(0, 255);
    // Ends the test if the scaling wasn't taken. The colours below come from the table in use, so
    // they could agree with each other under the wrong scaling.
    ASSERT_EQ(facade->get_ColorScalingTypeStr(), c.scaling);

    // Fetched anew in each pass, after the image, the scaling and the levels are set, so the table
    // and the colours belong to this case.
    const vyx::scalingLut_t& table = *facade->get_ScalingLut();
    const vyx::colorMapARGB_t& colours = *facade->get_ActualColorMapARGB();
    // Repeats the lookup of a pixel's colour: shift and stretch the value, make it a whole index,
    // clamp it to 0 to 65535, then go through the scaling table into the colour map. Integer
    // images cut the fraction off and floating-point ones round. With offset 0 and factor 1, the
    // label 63.75 would give index 63 for bitpix 16 and 64 for bitpix -32.
    const auto colourOf = [&](double value) {
      const double index = (value + table.offset) * table.factor;
      const double whole = c.bitpix > 0 ? std::trunc(index) : std::round(index);
      return colours[table.lut[std::size_t(std::max(0.0, std::min(65535.0, whole)))]] | 0xFF000000u;
    };
    const QImage bar = panel.colourmap->grab().toImage();
    const int left = 8;
    const int width = panel.colourmap->width() - 16;
    // The five labels are 0, 63.75, 127.5, 191.25 and 255, spread evenly from the first column of
    // the bar to its last. In a bar 201 wide, tick 1 stands at 8 + 50 = 58.
    for (int tick = 0; tick < 5; ++tick) {
      const double value = 255.0 * tick / 4;
      const int x = left + int(std::lround(tick / 4.0 * (width - 1)));
      EXPECT_EQ(bar.pixel(x, 2) | 0xFF000000u, colourOf(value)) << "label " << value;
    }
    // The pixel of value 64, (1, 5) of the ramp: the screen pixel at the top-left corner of scene pixel (0, 11).
    const QImage shown = view->viewport()->grab().toImage();
    // 64 = 4 * 16 + 0 is the first pixel of the fifth row from the bottom. Scene rows count from
    // the top, which gives 16 - 1 - 4 = 11.
    EXPECT_EQ(shown.pixel(view->mapFromScene(QPointF(0, 11))) | 0xFF000000u, colourOf(64));
    if (std::string(c.scaling) == "LOGARITHMIC" && c.bitpix == 16) {
      EXPECT_TRUE(panel.colourmap->grab().save("colour-bar-logarithmic.png"));
    }
  }
}

// The whole panel after a load, kept for a person to look at.
TEST_F(ControlPanel, ScreenshotOfTheViewer) {
  std::vector<double> values;
  for (int y = 0; y < 64; ++y) {
    // Squared distance from (48, 32): 0 at the centre and 48 * 48 + 32 * 32 = 3328 at the corner
    // (0, 0). x runs fastest, the row order of the image file.
    for (int x = 0; x < 96; ++x) values.push_back((x - 48) * (x - 48) + (y - 32) * (y - 32));
  }
  emit panel.viewer.AttachDataFile(
      QString::fromStdString(vyx::test::WriteImageFile(dir.file("bowl.fits"), 96, 64, values)));
  panel.image->SelectNewScale("4");
  // A pointer over the picture gives the cursor and magnification widgets something to show in the
  // screenshot.
  QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(40.5, 20.5)));
  // Delivers queued updates so that the grab shows their final state.
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel.viewer.grab().save("standard-viewer-panel.png"));
}

// Built, shown, resized, given an image and its dialogs opened, the widgets write no Qt warning.
TEST(ControlPanelWarnings, NoneInNormalUse) {
  // Declared outside the inner block, so it outlives the panel and also catches warnings written
  // while the widgets are destroyed.
  vyx::test::QtWarnings warnings;
  {
    vyx::test::TempDir dir{"panel-warnings"};
    vyx::test::TestLogger log;
    vyx::test::StandardViewerPanel panel;
    EXPECT_EQ(vyx::test::ConnectAll(panel.Connections()), 0);
    panel.image->set_logger(&log.logger);
    QMap<QString, VyxDialog*> dialogs;
    for (const QString& name : vyx::test::AllDialogNames()) dialogs.insert(name, VyxDialogFactory::createDialog(name));
    // Hands the dialogs to the image widget before anything is shown or loaded, so the load
    // happens with all of them in place.
    panel.image->InitializeDialogMap(dialogs);
    panel.viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.viewer));
    // Events are processed after each size so that the layout really takes it before the next. The
    // last one, 40 x 30, squeezes the whole panel.
    for (const QSize size : {QSize(300, 200), QSize(900, 700), QSize(40, 30)}) {
      panel.viewer.resize(size);
      QCoreApplication::processEvents();
    }
    emit panel.viewer.AttachDataFile(
        QString::fromStdString(vyx::test::WriteImageFile(dir.file("ramp.fits"), 40, 30, Ramp(1200))));
    panel.viewer.resize(640, 480);
    // Iterating over a QMap gives its values, here the dialogs. Each one gets a turn of the event
    // loop to lay out and paint itself.
    for (VyxDialog* dialog : dialogs) {
      dialog->show();
      QCoreApplication::processEvents();
    }
    panel.image->CloseAllDialogs();
  }
  // Comparing with an empty list, not just a count, makes a failure show the texts of the
  // warnings.
  EXPECT_EQ(warnings.messages(), std::vector<std::string>{}) << warnings.dump();
}

}  // namespace
