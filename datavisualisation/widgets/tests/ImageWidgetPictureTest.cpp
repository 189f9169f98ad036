// What a person sees: a FITS file through the image widget, grabbed from the screen, pixel by pixel
// against colours the test computes; cut levels, scale steps and fit, flips and turns.
#include <QDir>
#include <QLabel>
#include <QSignalSpy>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ImageWidgetFixture.h"
#include "vyx/testsupport/FitsTestWriter.h"

namespace {

using vyx::test::ImageWidgetFixture;
using vyx::test::Ramp;
using vyx::test::Render;

// Loads small FITS files written by the tests into the image widget and checks the outcome in
// three places: the pixels grabbed from the viewport, the signals the widget emits and the lines
// it logs. A test attaches a file first, then sets cut levels and a scale, and compares ShownPixel
// with the colour Expected works out for the same value and levels. Signal spies are created at
// the point from which emissions should count, so an earlier load stays out of the totals. Two of
// the tests with refused files count UpdatedImage to show that no new picture was announced.
class ImageWidgetPicture : public ImageWidgetFixture {};

TEST_F(ImageWidgetPicture, FilePixelsShowTheirColours) {
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12))));
  ASSERT_GE(images.count(), 1) << "the picture is there when the load returns";
  // Fixed levels make the expected colours independent of the cuts the load chose. With 0 to 11,
  // value 5 falls at 5 / 11 * 255 = 115.9 and takes entry 115 of the colour map.
  widget->SetCutValues(0, 11);
  widget->SelectNewScale("16");
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 4; ++x) {
      // Row 1 comes first in the file and lies at the bottom of the screen: pixel (2, 2) holds 4 +
      // 1 = 5, and ShownPixel reads it at scene point (1.5, 1.5), the middle of its cell.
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
  QSignalSpy cuts(widget.get(), &VyxImageWidget::CurrentCutValues);
  // Levels narrower than the data, which runs from 100 to 210, reach both ends of the map: 100
  // falls below and is held at entry 0, 210 lies above and is held at 255, and 150 gives 127.5, so
  // entry 127.
  widget->SetCutValues(140, 160);
  ASSERT_EQ(cuts.count(), 1);
  EXPECT_EQ(cuts.at(0).at(0).toDouble(), 140);
  EXPECT_EQ(cuts.at(0).at(1).toDouble(), 160);
  EXPECT_EQ(ShownPixel(1, 1, 3), Expected(100, 140, 160));
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 140, 160));
  EXPECT_EQ(ShownPixel(4, 3, 3), Expected(210, 140, 160));

  // The data's own extremes become the levels, so the same pixel of 150 moves from entry 127 to
  // 115 (50 / 110 * 255 = 115.9).
  widget->SetMinMaxCuts();
  ASSERT_EQ(cuts.count(), 2);
  EXPECT_EQ(cuts.at(1).at(0).toDouble(), 100);
  EXPECT_EQ(cuts.at(1).at(1).toDouble(), 210);
  EXPECT_EQ(ShownPixel(2, 2, 3), Expected(150, 100, 210));
}

TEST_F(ImageWidgetPicture, BadFileKeepsTheOldPicture) {
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12))));
  widget->SetCutValues(0, 11);
  widget->SelectNewScale("16");
  const QRgb before = ShownPixel(3, 2, 3);
  // Created after the good load, so a count of 0 covers just the bad files below.
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  const std::string text = dir.file("text.fits");
  std::ofstream(text) << "not a FITS file";
  // Four ways to fail: no file, a file that is not FITS, an HDU index past the single HDU of a
  // good file, and a directory.
  for (const std::string& bad : {dir.file("missing.fits"), text, dir.file("ramp.fits") + "[7]", dir.path()}) {
    widget->AttachDataFile(QString::fromStdString(bad));
  }
  EXPECT_EQ(images.count(), 0);
  EXPECT_EQ(ShownPixel(3, 2, 3), before);
  EXPECT_TRUE(log.capture.contains("No such file")) << log.capture.dump();
  EXPECT_TRUE(log.capture.contains("Not a FITS file"));
  EXPECT_TRUE(log.capture.contains("HDU 7 out of range (0..0)"));
}

// A file the widget cannot show (an image of four axes) says why in the note over the picture, which
// stays; the next file shown takes the note away.
TEST_F(ImageWidgetPicture, WhyAFileIsNotShownStaysOverThePicture) {
  vyx::test::FitsImage cube;
  // 3 * 3 * 2 * 2 = 36 matches the values given, so the number of axes is what the widget objects
  // to.
  cube.axes = {3, 3, 2, 2};
  cube.values = Ramp(36);
  const std::string path = dir.file("cube4d.fits");
  vyx::test::WriteFitsImage(path, cube);
  auto* note = widget->findChild<QLabel*>("streamNote");
  ASSERT_NE(note, nullptr);
  widget->AttachDataFile(QString::fromStdString(path));
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().startsWith(QString::fromStdString("Could not load file '" + path + "'")))
      << note->text().toStdString();
  EXPECT_TRUE(note->text().contains("4 axes")) << note->text().toStdString();
  widget->AttachDataFile(QString::fromStdString(WriteImage("ramp.fits", 4, 3, Ramp(12))));
  EXPECT_FALSE(note->isVisible());
}

// Each refused load says what is wrong with the text it was given, and the picture stays.
TEST_F(ImageWidgetPicture, RefusedLoadSaysWhatIsWrong) {
  const std::string ramp = WriteImage("ramp.fits", 4, 3, Ramp(12));
  widget->AttachDataFile(QString::fromStdString(ramp));
  vyx::test::FitsImage extension;
  extension.axes = {4, 3};
  extension.values = Ramp(12);
  // A default FitsImage serves as the empty primary HDU, so the 4 x 3 image lands in HDU 1 and the
  // hint can offer N of 1..1.
  vyx::test::FitsTestWriter(dir.file("two.fits")).addImage(vyx::test::FitsImage()).addImage(extension).close();
  extension.compression = vyx::test::FitsCompression::Rice;
  vyx::test::WriteFitsImage(dir.file("compressed.fits"), extension);
  vyx::test::WriteFitsImage(dir.file("header.fits"), vyx::test::FitsImage());
  const std::string empty = dir.file("empty.d");
  QDir().mkpath(QString::fromStdString(empty));
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {empty, "ERROR: '" + empty + "' is a directory"},
      {"/dev/null", "ERROR: '/dev/null' is not a regular file"},
      {ramp + "[-1]", "ERROR: Bad HDU index '-1' in '" + ramp + "[-1]': the file has HDUs 0..0"},
      {ramp + "[x]", "ERROR: Bad HDU index 'x' in '" + ramp + "[x]': the file has HDUs 0..0"},
      {dir.file("missing.fits") + "[1]", "ERROR: No such file '" + dir.file("missing.fits") + "'"},
      {dir.file("two.fits"), "ERROR: The primary HDU of '" + dir.file("two.fits") + "' is empty: choose an HDU with '" +
                                 dir.file("two.fits") + "[N]', N of 1..1"},
      {dir.file("compressed.fits") + "[0]", "ERROR: The primary HDU of '" + dir.file("compressed.fits") +
                                                "' is empty: choose an HDU with '" + dir.file("compressed.fits") +
                                                "[N]', N of 1..1"},
      {dir.file("header.fits"),
       "ERROR: The primary HDU of '" + dir.file("header.fits") + "' is empty and the file has no other HDU"},
  };
  QSignalSpy images(widget.get(), &VyxImageWidget::UpdatedImage);
  for (const Case& c : cases) {
    // Without clearing, lines from the case before would count towards the single line expected
    // here.
    log.capture.clear();
    widget->AttachDataFile(QString::fromStdString(c.text));
    // One line, which says it.
    const std::vector<std::string> lines = log.capture.messages();
    ASSERT_EQ(lines.size(), 1u) << log.capture.dump();
    EXPECT_NE(lines[0].find("VyxImageWidget: " + c.logged), std::string::npos) << lines[0];
  }
  EXPECT_EQ(images.count(), 0);
  // The file refused above loads once its HDU is named, and the spy's first emission shows that
  // the refusals left the widget working.
  widget->AttachDataFile(QString::fromStdString(dir.file("two.fits") + "[1]"));
  EXPECT_EQ(images.count(), 1) << log.capture.dump();
}

// A floating-point ramp over a range of 10 shows as many colours as its 16-bit copy times 1000: its
// values between whole numbers get colours of their own.
TEST_F(ImageWidgetPicture, AFloatRampOfSmallRangeShowsAsManyColoursAsItsIntegerCopy) {
  const int width = 512;
  auto distinctColours = [this](int bitpix, double scale) {
    vyx::test::FitsImage ramp;
    ramp.bitpix = bitpix;
    ramp.axes = {width, 2};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < width; ++x) {
        // Runs from -5 to 5 times scale: at scale 1000, x = 0 gives -5000 and x = 511 gives 5000.
        const double value = scale * (-5.0 + 10.0 * x / (width - 1));
        // A positive BITPIX means integer samples in FITS, so the value is rounded; a negative one
        // means floating point and keeps the fraction.
        ramp.values.push_back(bitpix > 0 ? std::round(value) : value);
      }
    }
    const std::string path = dir.file("ramp" + std::to_string(bitpix) + ".fits");
    vyx::test::WriteFitsImage(path, ramp);
    std::vector<Render> renders;
    RecordRenders(&renders);
    widget->AttachDataFile(QString::fromStdString(path));
    widget->SetMinMaxCuts();
    std::set<QRgb> colours;
    if (renders.empty()) return colours.size();
    const QImage& picture = renders.back().picture;
    // Both rows hold the same ramp, so the top row is enough to count the colours.
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, 0));
    return colours.size();
  };
  const std::size_t integer = distinctColours(16, 1000.0);
  const std::size_t floating = distinctColours(-32, 1.0);
  // The lower bound gives the equality below its meaning: two runs without a render would both
  // return 0 and compare equal.
  EXPECT_GE(integer, 200u);
  EXPECT_EQ(floating, integer);
}

}  // namespace
