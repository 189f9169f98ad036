// The scaling table and colour map applied to whole images.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imageColor.h"
#include "vyx/imagePicture.h"

namespace vyx {
namespace test {
namespace {

// The picture pixel by pixel, as a consumer of the table reads it.
std::vector<uint32_t> PlainPicture(const hux_image* image, const scalingLut_t& lut, const colorMapARGB_t& colors) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  const bool integer = hux_image_get_type(image) == HUX_TYPE_INT;
  std::vector<uint32_t> picture(static_cast<std::size_t>(width * height));
  for (hux_size row = 0; row < height; ++row) {
    for (hux_size x = 1; x <= width; ++x) {
      const double scaled = (hux_image_get(image, x, height - row, nullptr) + lut.offset) * lut.factor;
      double index = integer ? std::trunc(scaled) : std::floor(scaled + 0.5);
      if (!(index > 0)) index = 0;
      if (index > 65535) index = 65535;
      picture[static_cast<std::size_t>(row * width + x - 1)] = colors[lut.lut[static_cast<std::size_t>(index)]];
    }
  }
  return picture;
}

struct PictureCase {
  hux_type type;
  hux_size width;
  hux_size height;
  double min;
  double max;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << "type " << c.type << ", " << c.width << " x " << c.height << ", levels " << c.min << ".." << c.max;
}

class ScaledPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ScaledPicture, EqualsThePixelByPixelLookUp) {
  const PictureCase& c = GetParam();
  std::unique_ptr<ImageColor> color(new ImageColor);
  colorMapARGB_t colors;
  for (uint32_t i = 0; i < 256; ++i) colors[i] = 0xFF000000u + i * 0x010203u;
  ImagePtr image = RandomImage(c.type, c.width, c.height, 11);
  for (scalingLut_t* lut : {color->get_LinearScalingLut(c.min, c.max), color->get_LogarithmicScalingLut(c.min, c.max),
                            color->get_SqrtScalingLut(c.min, c.max)}) {
    std::vector<uint32_t> picture(static_cast<std::size_t>(c.width * c.height), 1u);
    ASSERT_TRUE(RenderScaledPicture(image.get(), *lut, colors, picture.data()));
    ASSERT_EQ(PlainPicture(image.get(), *lut, colors), picture);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ScaledPicture,
                         ::testing::Values(PictureCase{HUX_TYPE_INT, 37, 23, 0, 60000},
                                           PictureCase{HUX_TYPE_FLOAT, 1100, 1000, -1000, 50000},
                                           PictureCase{HUX_TYPE_DOUBLE, 64, 3, 100.5, 100.7},
                                           PictureCase{HUX_TYPE_FLOAT, 5, 4, 2e6, 3e6}));

TEST(ScaledPicture, RefusesMissingArguments) {
  std::unique_ptr<ImageColor> color(new ImageColor);
  const scalingLut_t* lut = color->get_LinearScalingLut(0, 1);
  colorMapARGB_t colors{};
  uint32_t picture = 7;
  EXPECT_FALSE(RenderScaledPicture(nullptr, *lut, colors, &picture));
  ImagePtr image = MakeImage(HUX_TYPE_INT, 1, 1, {1});
  EXPECT_FALSE(RenderScaledPicture(image.get(), *lut, colors, nullptr));
  EXPECT_EQ(7u, picture);
}

}  // namespace
}  // namespace test
}  // namespace vyx
