// Grey pictures from FITS files and from 16-bit sample vectors, and the renderer's log texts.
#include <gtest/gtest.h>

#include <memory>

#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

// Numeric levels the captured log lines are compared with; a larger number is more severe.
const int LOG_DEBUG = 10000;
const int LOG_INFO = 20000;
const int LOG_ERROR = 40000;

using Item = std::unique_ptr<VyxImageGraphicsItem>;

// One multiplication puts the level into red, green and blue: 127 gives 0xFF7F7F7F. The level must
// lie in 0..255, as a larger one would carry into the next channel.
QRgb grey(int level) { return 0xFF000000u + 0x010101u * static_cast<QRgb>(level); }

// The load before a logger is set and the null logger must both leave the capture empty, so the
// one line found later can only come from set_logger.
TEST(RendererLogger, InitLineOnlyWithALogger) {
  vyx::test::TestLogger log;
  VyxRenderingPluginHUXImages renderer;
  EXPECT_EQ(renderer.GetRenderingPluginID(), VYX_RENDERING_PLUGIN_HUX_IMAGES);
  EXPECT_EQ(VYX_RENDERING_PLUGIN_HUX_RESERVED_1, 1000);
  Item(renderer.CreateImageFromFile("/no/such/file.fits", 0, 0));  // no logger yet: silent
  renderer.set_logger(nullptr);
  EXPECT_TRUE(log.capture.lines().empty());
  renderer.set_logger(&log.logger);
  const auto lines = log.capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LOG_INFO);
  EXPECT_NE(lines[0].message.find("Init rendering plugin for HUX data."), std::string::npos);
}

// A float file with values in [0, 1) is shown in its own type (not flat black); so are int files.
TEST(RendererFile, LoadsInTheFilesOwnPixelType) {
  vyx::test::TempDir dir;
  // Values are in file order with image row 1 first, levels in picture order with image row 2
  // first, so levels[0] belongs to values[2]. Grey is the truncated position in the range: for
  // -100..300 the value 100 gives 200 / 400 x 255 = 127.5, hence 127, and 0 gives 63. A flat file
  // has no range and becomes black.
  const struct {
    int bitpix;
    std::vector<double> values;
    std::vector<int> levels;  // picture row 0 (last image row) first
  } cases[] = {
      {-32, {0.0, 0.125, 0.25, 0.5}, {127, 255, 0, 63}},
      {-64, {0.0, 0.1, 0.2, 0.4}, {127, 255, 0, 63}},
      {16, {-100, 0, 100, 300}, {127, 255, 0, 63}},
      {32, {5, 5, 5, 5}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    vyx::test::FitsImage fits;
    fits.bitpix = c.bitpix;
    fits.axes = {2, 2};
    fits.values = c.values;
    const std::string path = dir.file("image" + std::to_string(c.bitpix) + ".fits");
    vyx::test::WriteFitsImage(path, fits);
    vyx::test::TestLogger log;
    VyxRenderingPluginHUXImages renderer;
    renderer.set_logger(&log.logger);
    // The 640 x 480 passed here does not affect the picture, which keeps the 2 x 2 size of the
    // file.
    Item item(renderer.CreateImageFromFile(QString::fromStdString(path), 640, 480));
    ASSERT_NE(item->GetImage(), nullptr) << c.bitpix;
    EXPECT_EQ(item->GetImage()->size(), QSize(2, 2));
    EXPECT_EQ(item->GetImage()->pixel(0, 0), grey(c.levels[0])) << c.bitpix;
    EXPECT_EQ(item->GetImage()->pixel(1, 0), grey(c.levels[1])) << c.bitpix;
    EXPECT_EQ(item->GetImage()->pixel(0, 1), grey(c.levels[2])) << c.bitpix;
    EXPECT_EQ(item->GetImage()->pixel(1, 1), grey(c.levels[3])) << c.bitpix;
    EXPECT_EQ(log.capture.count("Failed"), 0);
  }
}

TEST(RendererFile, UnreadableFileLogsOnceAndGivesNoPicture) {
  vyx::test::TempDir dir;
  const std::string missing = dir.file("missing.fits");
  const std::string not_fits = dir.write("text.fits", "this is not a FITS file\n");
  for (const std::string& path : {missing, not_fits}) {
    vyx::test::TestLogger log;
    VyxRenderingPluginHUXImages renderer;
    renderer.set_logger(&log.logger);
    // set_logger writes its own init line, which must go before the lines of the load are counted.
    log.capture.clear();
    Item item(renderer.CreateImageFromFile(QString::fromStdString(path), 0, 0));
    // A failed load still yields an item; only its picture is null and its rectangle empty.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetImage(), nullptr);
    EXPECT_EQ(item->boundingRect(), QRectF());
    const auto lines = log.capture.lines();
    ASSERT_EQ(lines.size(), 1u) << log.capture.dump();
    EXPECT_EQ(lines[0].level, LOG_ERROR);
    EXPECT_NE(lines[0].message.find("Failed to load FITS file: " + path), std::string::npos) << lines[0].message;
  }
}

// 3 x 2 pixels need six samples. With five the last pixel stays 0 and the range is 0..5, so 4
// gives 4 / 5 x 255 = 204. With eight, the two 65535 must not stretch the range 0..10, so 6 still
// gives 153.
TEST(RendererVector, ShortAndLongVectors) {
  const struct {
    std::vector<uint16_t> data;
    std::vector<int> top_row;     // image row 2
    std::vector<int> bottom_row;  // image row 1
  } cases[] = {
      {{1, 2, 3, 4, 5}, {204, 255, 0}, {51, 102, 153}},                    // pixel (3, 2) is 0
      {{0, 2, 4, 6, 8, 10, 65535, 65535}, {153, 204, 255}, {0, 51, 102}},  // the last two ignored
  };
  for (const auto& c : cases) {
    vyx::test::TestLogger log;
    VyxRenderingPluginHUXImages renderer;
    renderer.set_logger(&log.logger);
    log.capture.clear();
    Item item(renderer.CreateImage(c.data, 3, 2));
    ASSERT_NE(item->GetImage(), nullptr);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(item->GetImage()->pixel(x, 0), grey(c.top_row[x])) << c.data.size() << " x " << x;
      EXPECT_EQ(item->GetImage()->pixel(x, 1), grey(c.bottom_row[x])) << c.data.size() << " x " << x;
    }
    const auto lines = log.capture.lines();
    // Both lines come from CreateImage, since the init line was cleared: first the sample count,
    // then the dimensions.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LOG_DEBUG);
    EXPECT_NE(lines[0].message.find("Create image from data sample with vector size: " + std::to_string(c.data.size())),
              std::string::npos);
    EXPECT_EQ(lines[1].level, LOG_DEBUG);
    EXPECT_NE(lines[1].message.find("Image dimensions: w 3 x h 2"), std::string::npos);
  }
  VyxRenderingPluginHUXImages silent;
  Item item(silent.CreateImage({1, 2}, 2, 1));  // no logger: nothing to log through
  EXPECT_EQ(item->GetImage()->pixel(1, 0), grey(255));
}

}  // namespace
