// A generated image through a colour map read from a file and a linear scaling table of image
// handling, every pixel compared with a colour computed here from the file's values.
#include <gtest/gtest.h>

#include <hux/hux.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

#include "HuxTestImages.h"
#include "vyx/imageColor.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

const int WIDTH = 97;
const int HEIGHT = 61;

// Colour k of the map file: k/256, (255 - k)/256, (37 k mod 256)/256 (exact in the file).
float component(int k, int which) {
  const int numerator[] = {k, 255 - k, (37 * k) % 256};
  return float(numerator[which]) / 256.0f;
}

QRgb expectedColour(int k) {
  const auto level = [&](int which) { return static_cast<QRgb>(255.0f * component(k, which)); };
  return 0xFF000000u | level(0) << 16 | level(1) << 8 | level(2);
}

// Pixel (x, y), both from 1: a slanted ramp beyond both cut levels, with NaN and infinities in
// the floating-point images.
double pixelValue(int x, int y, hux_type type) {
  if (type != HUX_TYPE_INT && (x * y) % 23 == 0) return std::numeric_limits<double>::quiet_NaN();
  if (type != HUX_TYPE_INT && (x * y) % 29 == 0) return (x % 2 ? 1 : -1) * std::numeric_limits<double>::infinity();
  const double ramp = (x * 37 + y * 101) % 1200 - 150;
  return type == HUX_TYPE_INT ? ramp : ramp + 0.25 * (x % 4);
}

// Table index: (v + offset) x factor, truncated for int, rounded half away from zero otherwise
// (in single precision for float images), 0..65535 with NaN at 0.
std::uint32_t expectedIndex(double v, hux_type type, const vyx::scalingLut_t& lut) {
  double s = (v + lut.offset) * lut.factor;
  if (type == HUX_TYPE_FLOAT)
    s = std::round(static_cast<float>(s));
  else if (type == HUX_TYPE_DOUBLE)
    s = std::round(s);
  if (!(s > 0)) return 0;
  if (s > 65535) return 65535;
  return static_cast<std::uint32_t>(s);
}

TEST(GoldenPicture, EveryPixelThroughTableAndColourMap) {
  vyx::test::TempDir dir;
  {
    std::ofstream file(dir.file("golden.lut"));
    char line[80];
    for (int k = 0; k < 256; ++k) {
      std::snprintf(line, sizeof line, "%.8f %.8f %.8f\n", component(k, 0), component(k, 1), component(k, 2));
      file << line;
    }
  }
  std::unique_ptr<vyx::ImageColor> color(new vyx::ImageColor);
  color->LoadColorMaps(dir.path());
  vyx::colorMapARGB_t* packed = color->get_ColorMapARGB("golden");
  vyx::colorMap_t* floats = color->get_ColorMap("golden");
  ASSERT_NE(packed, nullptr);
  ASSERT_NE(floats, nullptr);

  for (hux_type type : {HUX_TYPE_INT, HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    const vyx::scalingLut_t lut = *color->get_LinearScalingLut(0.0, 800.0);
    vyx::test::ImagePtr image(hux_image_new(WIDTH, HEIGHT, type));
    for (int y = 1; y <= HEIGHT; ++y) {
      for (int x = 1; x <= WIDTH; ++x) hux_image_set(image.get(), x, y, pixelValue(x, y, type));
    }
    VyxRenderingPluginHUXImages renderer;
    std::unique_ptr<VyxImageGraphicsItem> from_packed(
        renderer.CreateGraphicsItem(image.get(), packed, const_cast<vyx::scalingLut_t*>(&lut)));
    std::unique_ptr<VyxImageGraphicsItem> from_floats(
        renderer.CreateGraphicsItem(image.get(), floats, const_cast<vyx::scalingLut_t*>(&lut)));
    for (VyxImageGraphicsItem* item : {from_packed.get(), from_floats.get()}) {
      ASSERT_NE(item->GetImage(), nullptr);
      ASSERT_EQ(item->GetImage()->size(), QSize(WIDTH, HEIGHT));
      int wrong = 0;
      for (int y = 1; y <= HEIGHT; ++y) {
        for (int x = 1; x <= WIDTH; ++x) {
          const double stored = pixelValue(x, y, type);  // float images hold it in single precision
          const double v = type == HUX_TYPE_FLOAT ? double(static_cast<float>(stored)) : stored;
          const QRgb expected = expectedColour(static_cast<int>(lut.lut[expectedIndex(v, type, lut)]));
          const QRgb actual = item->GetImage()->pixel(x - 1, HEIGHT - y);
          if (actual != expected && ++wrong <= 5) {
            ADD_FAILURE() << "type " << type << " pixel (" << x << ", " << y << ") value " << v << ": " << std::hex
                          << actual << " instead of " << expected;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "type " << type;
    }
  }
}

}  // namespace
