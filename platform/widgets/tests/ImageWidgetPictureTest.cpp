// What a person sees: a FITS file through the image widget, grabbed from the screen, pixel by pixel
// against colours the test computes; cut levels, scale steps and fit, flips and turns.
#include <QDir>
#include <QSignalSpy>

#include "ImageWidgetFixture.h"
#include "vyx/testsupport/FitsTestWriter.h"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;

class ImageWidgetPicture : public ImageWidgetFixture {};

TEST_F(ImageWidgetPicture, FilePixelsShowTheirColours) {
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12))));
  ASSERT_GE(images.count(), 1) << "the picture is there when the load returns";
  // The ends of the ramp, so the twelve values spread over the full range between the cut levels.
  widget->SetCutValues(0, 11);
  widget->SelectNewScale("16");
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 4; ++x) {
      // Pixels count from 1 and the ramp runs row by row: x = 2, y = 3 holds 2 * 4 + 1 = 9.
      const double value = (y - 1) * 4 + (x - 1);
      EXPECT_EQ(ShownPixel(x, y, 3), Expected(value, 0, 11)) << "pixel " << x << "," << y;
    }
  }
  // Kept in the test's working folder for a person to look at.
  widget->SelectNewScale("48");
  EXPECT_TRUE(widget->grab().save("image-widget-ramp.png"));
}

TEST_F(ImageWidgetPicture, CutLevelSlotsChangeThePicture) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12, 100, 10))));
  widget->SelectNewScale("8");
  // Created after the load, so the cut levels that the load itself announces are not counted.
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  widget->SetCutValues(140, 160);
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.at(0).at(0).toDouble(), 140);
  EXPECT_EQ(cuts.at(0).at(1).toDouble(), 160);
  // The three pixels lie below, between and above the levels: 100 and 210 fall outside 140 to 160,
  // and 150 is in the middle.
  EXPECT_EQ(ShownPixel(1, 1, 3), Expected(100, 140, 160));
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 140, 160));
  EXPECT_EQ(ShownPixel(4, 3, 3), Expected(210, 140, 160));

  widget->SetMinMaxCuts();
  ASSERT_EQ(cuts.count(), 2);
  EXPECT_EQ(cuts.at(1).at(0).toDouble(), 100);
  EXPECT_EQ(cuts.at(1).at(1).toDouble(), 210);
  // The same 150 now lies 50/110 of the way up instead of half, so its expected colour is computed
  // anew.
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 100, 210));
}

TEST_F(ImageWidgetPicture, BadFileKeepsTheOldPicture) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12))));
  widget->SetCutValues(0, 11);
  widget->SelectNewScale("16");
  const QRgb before = ShownPixel(3, 2, 3);
  // Watches from after the good load, so a count of 0 means that none of the bad loads replaced
  // the picture.
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  const std::string text = dir.file("text.fits");
  std::ofstream(text) << "not a FITS file";
  // One case per check: no file, a text without the FITS signature, an HDU beyond the single
  // image, and a folder, which is not a regular file.
  for (const std::string& bad : {dir.file("missing.fits"), text, dir.file("ramp.fits") + "[7]", dir.path()}) {
    widget->AttachDataFile(QString::fromStdString(bad));
  }
  EXPECT_EQ(images.count(), 0);
  EXPECT_EQ(ShownPixel(3, 2, 3), before);
  EXPECT_TRUE(log.capture.contains("No such file")) << log.capture.dump();
  EXPECT_TRUE(log.capture.contains("Not a FITS file"));
  EXPECT_TRUE(log.capture.contains("HDU 7 out of range (0..0)"));
}

}  // namespace
