// The scaling table and colour map, and the grey ramp, applied to whole images: every pixel equals
// the arithmetic written out here per pixel type, on random images and on values at the edges of
// table indices and ramp steps.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imageColor.h"
#include "vyx/imagePicture.h"

namespace vyx {
namespace test {
namespace {

// Table index of a pixel value: (v + offset) x factor, truncated for int pixels, for float pixels
// narrowed to single precision and rounded there, for double pixels rounded; halves away from
// zero; 0..65535 with not-a-number at 0.
std::uint32_t ReferenceTableIndex(hux_type type, double v, double offset, double factor) {
  double s = 0;
  if (type == HUX_TYPE_INT) {
    s = std::trunc((v + offset) * factor);
  } else if (type == HUX_TYPE_FLOAT) {
    s = std::round(static_cast<float>((v + offset) * factor));
  } else {
    s = std::round((offset + v) * factor);
  }
  if (!(s > 0)) return 0;
  if (s > 65535) return 65535;
  return static_cast<std::uint32_t>(s);
}

// Ramp step of a pixel value: ((v - min) / range) x 255 truncated, the product narrowed to single
// precision first for float pixels; 0..255, with not-a-number and a flat range at 0.
std::uint32_t ReferenceRampIndex(hux_type type, double v, double min, double max) {
  const double range = max - min;
  if (!(range > 0)) return 0;
  double index = (v - min) / range * 255.0;
  if (type == HUX_TYPE_FLOAT) index = static_cast<float>(index);
  if (!(index > 0)) return 0;
  if (index >= 255) return 255;
  return static_cast<std::uint32_t>(index);
}

// The picture pixel by pixel: picture row r from image row height - r (rows counted from 1).
std::vector<uint32_t> ReferencePicture(const hux_image* image, const std::function<uint32_t(double)>& colourOf) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  std::vector<uint32_t> picture(static_cast<std::size_t>(width * height));
  for (hux_size row = 0; row < height; ++row) {
    for (hux_size x = 1; x <= width; ++x) {
      picture[static_cast<std::size_t>(row * width + x - 1)] = colourOf(hux_image_get(image, x, height - row, nullptr));
    }
  }
  return picture;
}

colorMapARGB_t DistinctColours() {
  colorMapARGB_t colors;
  for (uint32_t i = 0; i < 256; ++i) colors[i] = 0xFF000000u + i * 0x010203u;
  return colors;
}

// A table whose neighbouring entries differ, so that every index step shows in the picture.
scalingLut_t CyclicTable(double offset, double factor) {
  scalingLut_t lut;
  lut.offset = offset;
  lut.factor = factor;
  for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<uint32_t>(i % 256);
  return lut;
}

// Values of the type on both sides of each edge: a few neighbouring representable values around
// every edge (integers around it for int images).
std::vector<double> ValuesAround(hux_type type, const std::vector<double>& edges) {
  std::vector<double> values;
  for (double edge : edges) {
    if (type == HUX_TYPE_INT) {
      for (double v = std::floor(edge) - 1; v <= std::ceil(edge) + 1; ++v) {
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) values.push_back(v);
      }
    } else if (type == HUX_TYPE_FLOAT) {
      float v = static_cast<float>(edge);
      for (int i = 0; i < 2; ++i) v = std::nextafter(v, -INFINITY);
      for (int i = 0; i < 5; ++i, v = std::nextafter(v, INFINITY)) values.push_back(v);
    } else {
      double v = edge;
      for (int i = 0; i < 2; ++i) v = std::nextafter(v, -INFINITY);
      for (int i = 0; i < 5; ++i, v = std::nextafter(v, INFINITY)) values.push_back(v);
    }
  }
  return values;
}

ImagePtr ImageOfValues(hux_type type, const std::vector<double>& values, hux_size width) {
  return MakeImage(type, width, (static_cast<hux_size>(values.size()) + width - 1) / width, values);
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
  const colorMapARGB_t colors = DistinctColours();
  ImagePtr image = RandomImage(c.type, c.width, c.height, 11);
  for (scalingLut_t* lut : {color->get_LinearScalingLut(c.min, c.max), color->get_LogarithmicScalingLut(c.min, c.max),
                            color->get_SqrtScalingLut(c.min, c.max)}) {
    std::vector<uint32_t> picture(static_cast<std::size_t>(c.width * c.height), 1u);
    ASSERT_TRUE(RenderScaledPicture(image.get(), *lut, colors, picture.data()));
    ASSERT_EQ(ReferencePicture(
                  image.get(),
                  [&](double v) { return colors[lut->lut[ReferenceTableIndex(c.type, v, lut->offset, lut->factor)]]; }),
              picture);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ScaledPicture,
                         ::testing::Values(PictureCase{HUX_TYPE_INT, 37, 23, 0, 60000},
                                           PictureCase{HUX_TYPE_FLOAT, 1100, 1000, -1000, 50000},
                                           PictureCase{HUX_TYPE_DOUBLE, 64, 3, 100.5, 100.7},
                                           PictureCase{HUX_TYPE_FLOAT, 5, 4, 2e6, 3e6}));

struct EdgeCase {
  hux_type type;
  double offset;
  double factor;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << "type " << c.type << ", offset " << c.offset << ", factor " << c.factor;
}

class ScaledPictureEdges : public ::testing::TestWithParam<EdgeCase> {};

// Values at every half (rounded types) or whole (int) table index of the range, and at its ends.
TEST_P(ScaledPictureEdges, EqualsThePixelByPixelLookUp) {
  const EdgeCase& c = GetParam();
  const colorMapARGB_t colors = DistinctColours();
  const scalingLut_t lut = CyclicTable(c.offset, c.factor);
  std::vector<double> edges;
  const double step = c.type == HUX_TYPE_INT ? 0.0 : 0.5;
  for (int k = 0; k <= 65536; k += 97) edges.push_back((k + step) / c.factor - c.offset);
  for (double k : {0.0, 0.5, 1.0, 65534.5, 65535.0, 65535.5}) edges.push_back(k / c.factor - c.offset);
  std::vector<double> values = ValuesAround(c.type, edges);
  for (double k = 0; k < 1000; ++k) values.push_back(k * 0.05 - c.offset);  // 45 x 0.7 among them
  ImagePtr image = ImageOfValues(c.type, values, 61);
  std::vector<uint32_t> picture(
      static_cast<std::size_t>(hux_image_get_size_x(image.get()) * hux_image_get_size_y(image.get())));
  ASSERT_TRUE(RenderScaledPicture(image.get(), lut, colors, picture.data()));
  ASSERT_EQ(ReferencePicture(
                image.get(),
                [&](double v) { return colors[lut.lut[ReferenceTableIndex(c.type, v, lut.offset, lut.factor)]]; }),
            picture);
}

INSTANTIATE_TEST_SUITE_P(Types, ScaledPictureEdges,
                         ::testing::Values(EdgeCase{HUX_TYPE_INT, 0, 1}, EdgeCase{HUX_TYPE_INT, 1000, 0.7},
                                           EdgeCase{HUX_TYPE_FLOAT, 0, 0.7}, EdgeCase{HUX_TYPE_FLOAT, 1000, 0.923},
                                           EdgeCase{HUX_TYPE_FLOAT, 0.25, 131070}, EdgeCase{HUX_TYPE_DOUBLE, 0, 1},
                                           EdgeCase{HUX_TYPE_DOUBLE, 0, 0.7},
                                           EdgeCase{HUX_TYPE_DOUBLE, 100.5, 327675}));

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

struct RampCase {
  hux_type type;
  double min;
  double max;
};

void PrintTo(const RampCase& c, std::ostream* out) { *out << "type " << c.type << ", ramp " << c.min << ".." << c.max; }

class RampPicture : public ::testing::TestWithParam<RampCase> {};

// Random values and values at every ramp step, with not-a-number, infinities and values beyond
// both ends among the random ones.
TEST_P(RampPicture, EqualsThePixelByPixelRamp) {
  const RampCase& c = GetParam();
  const colorMapARGB_t colors = DistinctColours();
  std::vector<double> edges;
  for (int k = 0; k <= 256; ++k) edges.push_back(c.min + (c.max - c.min) * k / 255.0);
  std::vector<double> values = ValuesAround(c.type, edges);
  ImagePtr random = RandomImage(c.type, 131, 97, 5);
  for (hux_size i = 0; i < 131 * 97; ++i)
    values.push_back(hux_image_get(random.get(), i % 131 + 1, i / 131 + 1, nullptr));
  ImagePtr image = ImageOfValues(c.type, values, 131);
  std::vector<uint32_t> picture(
      static_cast<std::size_t>(hux_image_get_size_x(image.get()) * hux_image_get_size_y(image.get())));
  ASSERT_TRUE(RenderRampPicture(image.get(), c.min, c.max, colors, picture.data()));
  ASSERT_EQ(
      ReferencePicture(image.get(), [&](double v) { return colors[ReferenceRampIndex(c.type, v, c.min, c.max)]; }),
      picture);
}

INSTANTIATE_TEST_SUITE_P(Types, RampPicture,
                         ::testing::Values(RampCase{HUX_TYPE_INT, -1000, 70000}, RampCase{HUX_TYPE_INT, 3, 260},
                                           RampCase{HUX_TYPE_INT, -2147483648.0, 2147483647.0},
                                           RampCase{HUX_TYPE_FLOAT, -1000, 70000}, RampCase{HUX_TYPE_FLOAT, 0.1, 0.3},
                                           RampCase{HUX_TYPE_DOUBLE, -1000, 70000},
                                           RampCase{HUX_TYPE_DOUBLE, 1e-300, 3e-300},
                                           RampCase{HUX_TYPE_DOUBLE, -1e300, 1e300}, RampCase{HUX_TYPE_FLOAT, 5, 5},
                                           RampCase{HUX_TYPE_INT, 7, 3}));

}  // namespace
}  // namespace test
}  // namespace vyx
