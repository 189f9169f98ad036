// The inverted-colour renderer: its packed colour table, the inversion on every hand-out, packed
// maps and the grey ramp used as they are, files in their own pixel type, id, item type and log.
#include <gtest/gtest.h>

#include <QPainter>
#include <hux/hux.h>

#include <limits>
#include <memory>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/vyxRenderingPluginHUXInvers.hpp"

namespace {

using vyx::test::MakeImage;
using Item = std::unique_ptr<VyxImageGraphicsItem>;

// Value v picks table entry v and so colour v.
vyx::scalingLut_t IdentityTable() {
  // Entries from 255 upwards all hold 255, the highest colour index these tests fill in.
  vyx::scalingLut_t lut{};
  lut.offset = 0;
  lut.factor = 1;
  for (std::size_t i = 0; i < lut.lut.size(); ++i)
    lut.lut[i] = static_cast<std::uint32_t>(std::min<std::size_t>(i, 255));
  return lut;
}

// Reads the top line only, which is the whole picture for the one-row images used here. The
// picture must not be null.
std::vector<QRgb> Row(QImage* picture) {
  std::vector<QRgb> row;
  for (int x = 0; x < picture->width(); ++x) row.push_back(picture->pixel(x, 0));
  return row;
}

TEST(InversPacking, ChannelsInvertedAndTruncated) {
  // Entries not set below stay at zero, which would pack as white.
  vyx::colorMap_t map{};
  map[0] = {0.0f, 0.0f, 0.0f};
  map[1] = {1.0f, 0.5f, 0.0f};
  map[2] = {0.1f, 0.2f, 0.3f};
  map[255] = {1.0f, 1.0f, 1.0f};
  // Components outside 0..1 are held there before packing: every channel stays 0..255.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The last component lies just above 1.0, so 255 - 255 x component falls slightly below zero and
  // must be held at 0 instead of wrapping round.
  map[3] = {1.5f, 0.5f, 1.0000001f};
  map[4] = {-0.5f, 2.0f, -1e30f};
  map[5] = {inf, -inf, nan};
  // The green component 0.25 gives 255 - 63.75 = 191.25, truncated to 191 or 0xBF.
  map[6] = {1e30f, 0.25f, 0.0f};
  const vyx::colorMapARGB_t packed = VyxHUXInversGraphicsItem::InvertedPackedColours(map);
  const struct {
    std::size_t entry;
    std::uint32_t colour;
  } cases[] = {
      {0, 0xFFFFFFFFu}, {255, 0xFF000000u}, {1, 0xFF007FFFu},  // where the default renderer packs 0xFFFF7F00
      {2, 0xFFE5CCB2u},                                        // 229.5, 204, 178.5 truncated
      {3, 0xFF007F00u}, {4, 0xFFFF00FFu},   {5, 0xFF00FF00u},  // not a number packs as 1.0 would
      {6, 0xFF00BFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(packed[c.entry], c.colour) << "entry " << c.entry;
}

// The table is packed inverted and the first hand-out inverts it again, so the caller sees the
// map's own colours. The second hand-out shows the packed table.
TEST(InversPicture, FloatMapIsHandedOutInItsOwnColoursFirst) {
  vyx::colorMap_t map{};
  map[0] = {0.0f, 0.0f, 0.0f};
  map[1] = {1.0f, 0.5f, 0.0f};
  map[255] = {1.0f, 1.0f, 1.0f};
  vyx::scalingLut_t lut = IdentityTable();
  // A single row keeps the bottom-up row order out of the comparison.
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_INT, 3, 1, {0, 1, 255});
  VyxRenderingPluginHUXInvers renderer;
  Item item(renderer.CreateGraphicsItem(image.get(), &map, &lut));
  QImage* first = item->GetImage();
  ASSERT_NE(first, nullptr);
  // Green 0.5 packs as 127 and inverts to 128, hence 0x80 where packing it directly would give
  // 0x7F. The row has to be read before the next call, which changes this same picture.
  EXPECT_EQ(Row(first), (std::vector<QRgb>{0xFF000000u, 0xFFFF8000u, 0xFFFFFFFFu}));
  QImage* second = item->GetImage();
  EXPECT_EQ(second, first) << "the picture itself, not a copy";
  EXPECT_EQ(Row(second), (std::vector<QRgb>{0xFFFFFFFFu, 0xFF007FFFu, 0xFF000000u}));
}

TEST(InversPicture, PackedMapIsNotInvertedWhenBuilt) {
  vyx::colorMapARGB_t colours{};
  colours[0] = 0xFF102030u;
  colours[1] = 0xFFA0B0C0u;
  vyx::scalingLut_t lut = IdentityTable();
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 2, 1, {0, 1});
  VyxRenderingPluginHUXInvers renderer;
  Item item(renderer.CreateGraphicsItem(image.get(), &colours, &lut));
  // Painting shows the built state: the map's own colours.
  QImage painted(2, 1, QImage::Format_ARGB32);
  {
    // The inner scope ends the painter before the pixels of its target are read.
    QPainter painter(&painted);
    item->paint(&painter, nullptr, nullptr);
  }
  EXPECT_EQ(painted.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(painted.pixel(1, 0), 0xFFA0B0C0u);
  // Each channel becomes 255 minus itself, for example 0x10 becomes 0xEF and 0x20 becomes 0xDF.
  EXPECT_EQ(Row(item->GetImage()), (std::vector<QRgb>{0xFFEFDFCFu, 0xFF5F4F3Fu}));
  EXPECT_EQ(Row(item->GetImage()), (std::vector<QRgb>{0xFF102030u, 0xFFA0B0C0u}));
}

TEST(InversPicture, GreyPathAlternatesOnEveryCall) {
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_INT, 2, 1, {0, 255});
  VyxRenderingPluginHUXInvers renderer;
  // A bare nullptr would fit both overloads of CreateGraphicsItem and not compile; the typed
  // variable selects the float map one.
  vyx::colorMap_t* no_map = nullptr;
  Item item(renderer.CreateGraphicsItem(image.get(), no_map, nullptr));
  const std::vector<QRgb> built{0xFF000000u, 0xFFFFFFFFu};
  const std::vector<QRgb> inverted{0xFFFFFFFFu, 0xFF000000u};
  // Four calls cover two full rounds, so a picture that was inverted once and then left alone
  // would fail.
  for (int call = 1; call <= 4; ++call) {
    EXPECT_EQ(Row(item->GetImage()), call % 2 == 1 ? inverted : built) << "call " << call;
  }
}

TEST(InversRenderer, IdItemTypeAndPicturelessItems) {
  VyxRenderingPluginHUXInvers renderer;
  EXPECT_EQ(renderer.GetRenderingPluginID(), 1000);
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 1, 1, {1});
  // Three ways to end up without a picture: no pixels at all, a pixel type that is not drawn, and,
  // further down, a file that does not exist.
  vyx::test::ImagePtr empty(hux_image_new(0, 0, HUX_TYPE_INT));
  vyx::test::ImagePtr unhandled(hux_image_new(2, 2, HUX_TYPE_UCHAR));
  vyx::colorMap_t map{};
  vyx::scalingLut_t lut = IdentityTable();
  Item items[] = {
      Item(new VyxHUXInversGraphicsItem),
      Item(renderer.CreateGraphicsItem(image.get(), &map, &lut)),
      Item(renderer.CreateGraphicsItem(empty.get(), &map, &lut)),
      Item(renderer.CreateGraphicsItem(unhandled.get(), &map, &lut)),
      Item(renderer.CreateImage({1, 2, 3, 4}, 2, 2)),
      Item(renderer.CreateImageFromFile("/nonexistent/file.fits", 0, 0)),
  };
  // 66036 is QGraphicsItem::UserType, 65536, plus 500. Items without a picture report it too.
  for (const Item& item : items) EXPECT_EQ(item->type(), 66036);
  EXPECT_NE(items[1]->GetImage(), nullptr);
  EXPECT_NE(items[4]->GetImage(), nullptr);
  // A failure to draw yields an item with an empty rectangle, never a null item, so callers can
  // use the result without checking it first.
  for (int i : {0, 2, 3, 5}) {
    EXPECT_EQ(items[i]->GetImage(), nullptr) << "item " << i;
    EXPECT_EQ(items[i]->boundingRect(), QRectF()) << "item " << i;
  }
}

TEST(InversRenderer, SampleVectorIsGreyRowByRow) {
  VyxRenderingPluginHUXInvers renderer;
  // The samples run from 0 to 300, beyond eight bits, so the grey ramp has to be stretched over
  // the range found in the data.
  Item item(renderer.CreateImage({0, 100, 200, 300}, 2, 2));
  QImage* picture = item->GetImage();  // inverted once
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->size(), QSize(2, 2));
  // Row 1 (0, 100) at the bottom; 0 is black and 300 white when built.
  EXPECT_EQ(picture->pixel(0, 1), 0xFFFFFFFFu);
  // The last sample, 300, is the right one of the second row and so lands at the top right. Built
  // white, it is black after one inversion.
  EXPECT_EQ(picture->pixel(1, 0), 0xFF000000u);
}

TEST(InversRenderer, FileLoadsInItsOwnPixelType) {
  vyx::test::TempDir dir("invers");
  vyx::test::FitsImage fits;
  // In FITS a BITPIX of -32 means 32-bit floating point samples.
  fits.bitpix = -32;
  fits.axes = {3, 1};
  fits.values = {0.25, 0.5, 0.75};
  vyx::test::WriteFitsImage(dir.file("float.fits"), fits);
  VyxRenderingPluginHUXInvers renderer;
  Item item(renderer.CreateImageFromFile(QString::fromStdString(dir.file("float.fits")), 0, 0));
  // This result is thrown away: the call only inverts the picture, so that the next one turns it
  // back to the built colours.
  item->GetImage();
  // The middle value lies halfway between 0.25 and 0.75, and half of 255 truncates to 127, or
  // 0x7F.
  const std::vector<QRgb> built = Row(item->GetImage());
  // As integers all three would be 0: one flat colour.
  EXPECT_EQ(built, (std::vector<QRgb>{0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu}));
}

TEST(InversRenderer, LogsThroughItsLogger) {
  vyx::test::TestLogger log;
  VyxRenderingPluginHUXInvers renderer;
  renderer.set_logger(&log.logger);
  EXPECT_EQ(log.capture.count("Init rendering plugin for inverted HUX data."), 1);
  // The default renderer used inside must take the logger without announcing itself.
  EXPECT_EQ(log.capture.count("Init rendering plugin for HUX data."), 0);
  Item item(renderer.CreateImageFromFile("/nonexistent/file.fits", 0, 0));
  // This message comes from the inner renderer, which shows that it was given the logger as well.
  EXPECT_EQ(log.capture.count("Failed to load FITS file: /nonexistent/file.fits"), 1) << log.capture.dump();
}

}  // namespace
