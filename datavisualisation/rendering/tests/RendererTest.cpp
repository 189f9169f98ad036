// The default renderer's picture of an image: table index per pixel type, row order, packed
// colour maps, the grey path and images without a picture.
#include <gtest/gtest.h>

#include <QPainter>
#include <hux/hux.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "HuxTestImages.h"
#include "PictureBuffers.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

using vyx::test::MakeImage;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Table entry i selects colour i % 251, colour k is 0xFF000000 + k: the picture tells the index.
struct IndexRevealingTable {
  // The remainder by 251 keeps table entries inside the 256 colours and makes neighbouring indexes
  // differ. It also separates the two ends of the table: index 0 gives colour 0 and index 65535
  // gives colour 24. Indexes 251 apart share a colour.
  IndexRevealingTable(double offset, double factor) {
    lut.offset = offset;
    lut.factor = factor;
    for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<std::uint32_t>(i % 251);
    for (std::uint32_t k = 0; k < 256; ++k) colors[k] = 0xFF000000u + k;
  }
  static QRgb colourOfIndex(std::uint32_t index) { return 0xFF000000u + index % 251; }
  vyx::scalingLut_t lut;
  vyx::colorMapARGB_t colors;
};

// The renderer is gone when this returns, so the item, which the caller owns, must hold its
// picture without it.
std::unique_ptr<VyxImageGraphicsItem> render(hux_image* image, vyx::colorMapARGB_t* colors, vyx::scalingLut_t* lut) {
  VyxRenderingPluginHUXImages renderer;
  return std::unique_ptr<VyxImageGraphicsItem>(renderer.CreateGraphicsItem(image, colors, lut));
}

// One pixel and the table index it must reach, computed as (value + offset) x factor and held
// within 0..65535.
struct IndexCase {
  hux_type type;
  double value;
  double offset;
  double factor;
  std::uint32_t index;
};

// Double 1.2 with offset 10 and factor 2 gives 22.4 and index 22, float 1.25 gives 22.5 and index
// 23. NaN and results below zero end at 0, results past the table at 65535, such as int 140000 x
// 0.5 = 70000. The int case 2147483647 - 2147483000 = 647, times 100, needs double precision, as
// float cannot hold either number exactly.
TEST(RendererColourPath, TableIndexPerPixelType) {
  const IndexCase cases[] = {
      // Offset 0, factor 0.5: truncated for int, rounded (halves away from zero) for float and double.
      {HUX_TYPE_INT, 5, 0, 0.5, 2},
      {HUX_TYPE_FLOAT, 5, 0, 0.5, 3},
      {HUX_TYPE_DOUBLE, 5, 0, 0.5, 3},
      {HUX_TYPE_DOUBLE, 4.8, 0, 0.5, 2},
      {HUX_TYPE_FLOAT, -0.8, 0, 0.5, 0},
      {HUX_TYPE_INT, -7, 0, 0.5, 0},
      {HUX_TYPE_FLOAT, NaN, 0, 0.5, 0},
      {HUX_TYPE_DOUBLE, NaN, 0, 0.5, 0},
      {HUX_TYPE_INT, 140000, 0, 0.5, 65535},
      {HUX_TYPE_DOUBLE, INF, 0, 0.5, 65535},
      {HUX_TYPE_FLOAT, INF, 0, 0.5, 65535},
      {HUX_TYPE_DOUBLE, -INF, 0, 0.5, 0},
      {HUX_TYPE_DOUBLE, 1e300, 0, 0.5, 65535},
      // The offset comes first.
      {HUX_TYPE_INT, 1, 10, 2, 22},
      {HUX_TYPE_DOUBLE, 1.2, 10, 2, 22},
      {HUX_TYPE_FLOAT, 1.25, 10, 2, 23},
      {HUX_TYPE_INT, -1000, 1000, 300, 0},
      {HUX_TYPE_INT, 2147483647, -2147483000.0, 100, 64700},
      // 45 x 0.7 is 31.499999999999996 in double: a float image narrows it to 31.5 before rounding.
      {HUX_TYPE_FLOAT, 45, 0, 0.7, 32},
      {HUX_TYPE_DOUBLE, 45, 0, 0.7, 31},
      {HUX_TYPE_INT, 45, 0, 0.7, 31},
      {HUX_TYPE_FLOAT, 65534.5, 0, 1, 65535},
      {HUX_TYPE_FLOAT, 65535.5, 0, 1, 65535},
      // The largest double below one half rounds down (adding 0.5 to it would give 1.0).
      {HUX_TYPE_DOUBLE, 0.49999999999999994, 0, 1, 0},
      {HUX_TYPE_FLOAT, 0.49999997, 0, 1, 0},
      {HUX_TYPE_DOUBLE, 0.5, 0, 1, 1},
      {HUX_TYPE_DOUBLE, 65534.49999999999, 0, 1, 65534},
  };
  for (const IndexCase& c : cases) {
    IndexRevealingTable table(c.offset, c.factor);
    vyx::test::ImagePtr image = MakeImage(c.type, 1, 1, {c.value});
    const auto item = render(image.get(), &table.colors, &table.lut);
    ASSERT_NE(item->GetImage(), nullptr);
    EXPECT_EQ(item->GetImage()->pixel(0, 0), IndexRevealingTable::colourOfIndex(c.index))
        << "type " << c.type << " value " << c.value << " offset " << c.offset << " factor " << c.factor;
  }
}

// Offset 0 and factor 1 make the index equal to the pixel value, so the blue channel shows which
// image pixel landed where, for each of the three pixel types.
TEST(RendererColourPath, FirstImageRowIsTheBottomPictureRow) {
  for (hux_type type : {HUX_TYPE_INT, HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    IndexRevealingTable table(0, 1);
    // 3 x 2 image: row 1 (first in the buffer) is 1 2 3, row 2 is 4 5 6.
    vyx::test::ImagePtr image = MakeImage(type, 3, 2, {1, 2, 3, 4, 5, 6});
    const auto item = render(image.get(), &table.colors, &table.lut);
    const QImage* picture = item->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format(), QImage::Format_RGB32);
    EXPECT_EQ(picture->size(), QSize(3, 2));
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 3, 2));
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(picture->pixel(x, 1), 0xFF000000u + x + 1) << type;
      EXPECT_EQ(picture->pixel(x, 0), 0xFF000000u + x + 4) << type;
    }
  }
}

TEST(RendererColourPath, PackedFloatColourMapAndGreyMap) {
  vyx::colorMap_t map{};
  map[0] = {1.0f, 0.5f, 0.0f};  // 255, 127 (127.5 truncated), 0
  map[1] = {0.1f, 0.2f, 0.3f};  // 25, 51, 76
  map[2] = {0.0f, 0.0f, 1.0f};
  vyx::scalingLut_t lut{};
  lut.offset = 0;
  lut.factor = 1;
  for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<std::uint32_t>(std::min<std::size_t>(i, 2));
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_INT, 3, 1, {0, 1, 2});
  VyxRenderingPluginHUXImages renderer;
  std::unique_ptr<VyxImageGraphicsItem> item(renderer.CreateGraphicsItem(image.get(), &map, &lut));
  ASSERT_NE(item->GetImage(), nullptr);
  EXPECT_EQ(item->GetImage()->pixel(0, 0), 0xFFFF7F00u);
  EXPECT_EQ(item->GetImage()->pixel(1, 0), 0xFF19334Cu);
  EXPECT_EQ(item->GetImage()->pixel(2, 0), 0xFF0000FFu);

  // Without a map or without a table: the grey path.
  vyx::colorMapARGB_t* no_map = nullptr;
  // The colour path needs both map and lookup table; with either one null the values 0, 1, 2
  // become a ramp from black to white, with 1 at 127.5 truncated to 0x7F.
  const auto grey = render(image.get(), no_map, &lut);
  EXPECT_EQ(grey->GetImage()->pixel(1, 0), 0xFF7F7F7Fu);
  std::unique_ptr<VyxImageGraphicsItem> grey2(renderer.CreateGraphicsItem(image.get(), &map, nullptr));
  EXPECT_EQ(grey2->GetImage()->pixel(2, 0), 0xFFFFFFFFu);
}

// One image row per case, so picture and image pixels run in the same order; rejected holds
// 1-based x positions, expected is indexed from 0.
struct GreyCase {
  const char* name;
  hux_type type;
  std::vector<double> values;
  std::vector<hux_size> rejected;  // pixels outside the range the library reports
  std::vector<QRgb> expected;
};

// Each pixel gives (value - min) / (max - min) x 255, truncated: 0.25 in 0..0.999 gives 63.8 and
// 0x3F. The range comes from the finite pixels that are not rejected, so with infinities present 6
// still lies halfway in 4..8. A flat range gives black, NaN gives black, and values outside the
// range go to its nearer end.
TEST(RendererGreyPath, RampBetweenMinimumAndMaximum) {
  const QRgb B = 0xFF000000u;
  const QRgb W = 0xFFFFFFFFu;
  const GreyCase cases[] = {
      {"int -10 0 10", HUX_TYPE_INT, {-10, 0, 10}, {}, {B, 0xFF7F7F7Fu, W}},
      {"float 0 and 1", HUX_TYPE_FLOAT, {0, 1, 1, 0}, {}, {B, W, W, B}},
      {"float in [0, 1)", HUX_TYPE_FLOAT, {0, 0.25, 0.5, 0.999}, {}, {B, 0xFF3F3F3Fu, 0xFF7F7F7Fu, W}},
      {"double", HUX_TYPE_DOUBLE, {2, 3, 4}, {}, {B, 0xFF7F7F7Fu, W}},
      {"flat int", HUX_TYPE_INT, {7, 7, 7}, {}, {B, B, B}},
      {"flat double", HUX_TYPE_DOUBLE, {0.5, 0.5}, {}, {B, B}},
      {"NaN pixels", HUX_TYPE_DOUBLE, {0, NaN, 10}, {}, {B, B, W}},
      {"NaN float", HUX_TYPE_FLOAT, {NaN, 4, 8}, {}, {B, B, W}},
      {"infinities", HUX_TYPE_DOUBLE, {INF, 4, 8, -INF, 6}, {}, {W, B, W, B, 0xFF7F7F7Fu}},
      {"NaN only", HUX_TYPE_FLOAT, {NaN, NaN}, {}, {B, B}},
      {"outside the range", HUX_TYPE_DOUBLE, {0, -50, 10, 100}, {2, 4}, {B, B, W, W}},
  };
  for (const GreyCase& c : cases) {
    const hux_size width = static_cast<hux_size>(c.values.size());
    vyx::test::ImagePtr image = MakeImage(c.type, width, 1, c.values);
    // Rejecting removes a pixel from the range but not from the picture: with -50 and 100 rejected
    // the range is 0..10, and the two still appear as black and white.
    for (hux_size x : c.rejected) hux_image_reject(image.get(), x, 1);
    VyxHUXImageGraphicsItem item(image.get());
    ASSERT_NE(item.GetImage(), nullptr) << c.name;
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(item.GetImage()->pixel(x, 0), c.expected[static_cast<std::size_t>(x)]) << c.name << " pixel " << x;
    }
  }
  // The float result is narrowed before it is truncated: 0.999 of the range is 254.745 -> 254.
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 3, 1, {0, 0.999, 1});
  EXPECT_EQ(VyxHUXImageGraphicsItem(image.get()).GetImage()->pixel(1, 0), 0xFFFEFEFEu);
}

// Four ways to get an item with nothing to show: null image through the renderer, null image in
// the constructor, no argument, and a zero width.
TEST(RendererItem, WithoutPictureForNoImageOrEmptyImage) {
  IndexRevealingTable table(0, 1);
  VyxRenderingPluginHUXImages renderer;
  std::unique_ptr<VyxImageGraphicsItem> items[] = {
      std::unique_ptr<VyxImageGraphicsItem>(renderer.CreateGraphicsItem(nullptr, &table.colors, &table.lut)),
      std::unique_ptr<VyxImageGraphicsItem>(new VyxHUXImageGraphicsItem(nullptr)),
      std::unique_ptr<VyxImageGraphicsItem>(new VyxHUXImageGraphicsItem()),
      std::unique_ptr<VyxImageGraphicsItem>(renderer.CreateImage({}, 0, 4)),
  };
  for (const auto& item : items) {
    EXPECT_EQ(item->GetImage(), nullptr);
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(item->type(), 66036);
    EXPECT_TRUE(item->acceptHoverEvents()) << "every constructor";
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    item->paint(&painter, nullptr, nullptr);
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 0, 0));
  }
}

TEST(RendererItem, PaintScalesThePictureIntoItsRectangle) {
  IndexRevealingTable table(0, 1);
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_INT, 2, 1, {7, 9});
  const auto item = render(image.get(), &table.colors, &table.lut);
  EXPECT_EQ(item->type(), VyxHUXImageGraphicsItem::ITEM_TYPE);
  EXPECT_TRUE(item->acceptHoverEvents());
  // The canvas needs no fill: at scale 4 the 2 x 1 picture covers all 8 x 4 pixels, value 7 in
  // columns 0 to 3 and value 9 in columns 4 to 7.
  QImage canvas(8, 4, QImage::Format_RGB32);
  QPainter painter(&canvas);
  painter.scale(4, 4);
  item->paint(&painter, nullptr, nullptr);
  painter.end();
  EXPECT_EQ(canvas.pixel(1, 2), 0xFF000007u);
  EXPECT_EQ(canvas.pixel(6, 2), 0xFF000009u);
  EXPECT_EQ(item->GetImage(), item->GetImage());  // the same picture, not a copy
}

// Pictures of one size reuse the buffer of the picture released last, but never one still shown
// through a copy of the picture.
TEST(RendererItem, PictureBuffersReusedOnlyWhenReleased) {
  IndexRevealingTable table(0, 1);
  vyx::test::ImagePtr sevens = MakeImage(HUX_TYPE_INT, 64, 32, std::vector<double>(64 * 32, 7));
  vyx::test::ImagePtr nines = MakeImage(HUX_TYPE_INT, 64, 32, std::vector<double>(64 * 32, 9));
  auto first = render(sevens.get(), &table.colors, &table.lut);
  const QImage kept = *first->GetImage();  // shares the first picture's pixels
  // constBits is needed here, as bits would detach a shared QImage and return the address of a new
  // copy.
  const uchar* first_pixels = kept.constBits();
  // The item goes but kept still holds its pixels, so this buffer must not be handed to the next
  // picture.
  first.reset();
  auto second = render(nines.get(), &table.colors, &table.lut);
  EXPECT_NE(second->GetImage()->constBits(), first_pixels);
  EXPECT_EQ(kept.pixel(10, 10), 0xFF000007u);
  EXPECT_EQ(second->GetImage()->pixel(10, 10), 0xFF000009u);
  const uchar* second_pixels = second->GetImage()->constBits();
  second.reset();
  auto third = render(sevens.get(), &table.colors, &table.lut);
  EXPECT_EQ(third->GetImage()->constBits(), second_pixels);  // the released buffer, filled anew
  EXPECT_EQ(third->GetImage()->pixel(63, 31), 0xFF000007u);
  // The image lives only for this statement; the picture read below must not depend on it. Its top
  // left pixel is the first of image row 3, value 7, and a line is 3 pixels x 4 bytes = 12 without
  // padding.
  auto other_size = render(MakeImage(HUX_TYPE_INT, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}).get(), &table.colors, &table.lut);
  EXPECT_EQ(other_size->GetImage()->pixel(0, 0), 0xFF000007u);
  EXPECT_EQ(other_size->GetImage()->bytesPerLine(), 12);
}

// The buffer kept for the next picture is one of the current picture's size: a large picture
// replaced by a small one leaves nothing of its size behind.
TEST(RendererItem, KeptBufferFollowsThePictureSize) {
  IndexRevealingTable table(0, 1);
  vyx::test::ImagePtr large = MakeImage(HUX_TYPE_INT, 1024, 512, {});
  vyx::test::ImagePtr small = MakeImage(HUX_TYPE_INT, 16, 8, {});
  const std::size_t large_bytes = 1024 * 512 * 4;
  const std::size_t small_bytes = 16 * 8 * 4;
  auto shown = render(large.get(), &table.colors, &table.lut);
  // The new picture is built before the assignment destroys the old one, so two buffers exist for
  // a moment and the old one's 1024 x 512 x 4 = 2097152 bytes are kept.
  shown = render(large.get(), &table.colors, &table.lut);
  EXPECT_EQ(vyx_rendering::KeptPictureBytes(), large_bytes);  // the stream's next picture takes it
  shown = render(small.get(), &table.colors, &table.lut);
  // The released buffer is large while the current picture is small, so it is not kept, and the
  // one kept earlier is dropped too.
  EXPECT_EQ(vyx_rendering::KeptPictureBytes(), 0u);
  shown = render(small.get(), &table.colors, &table.lut);
  EXPECT_EQ(vyx_rendering::KeptPictureBytes(), small_bytes);
  shown.reset();
  // A small buffer was kept already; releasing the last picture does not add a second.
  EXPECT_EQ(vyx_rendering::KeptPictureBytes(), small_bytes);
}

TEST(RendererItem, LargeImageRowsInParallelBlocks) {
  // Tall enough for several row blocks: every picture row must come from its own image row.
  const hux_size width = 300;
  const hux_size height = 2000;
  std::vector<double> values(static_cast<std::size_t>(width * height));
  // Integer division gives the buffer row, so a whole row holds one value. The remainder by 250
  // stays below the table's 251, so value, index and colour number agree.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = double(i / width % 250);
  vyx::test::ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, width, height, values);
  IndexRevealingTable table(0, 1);
  const auto item = render(image.get(), &table.colors, &table.lut);
  const QImage* picture = item->GetImage();
  ASSERT_NE(picture, nullptr);
  for (int row = 0; row < height; ++row) {
    // Picture rows run against buffer rows: row 0 shows buffer row 1999, value 1999 % 250 = 249,
    // and row 1999 shows value 0.
    const QRgb expected = 0xFF000000u + static_cast<QRgb>((height - 1 - row) % 250);
    ASSERT_EQ(picture->pixel(0, row), expected) << row;
    ASSERT_EQ(picture->pixel(int(width) - 1, row), expected) << row;
  }
}

}  // namespace
