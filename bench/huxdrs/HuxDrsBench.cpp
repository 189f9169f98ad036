// Figures for the large-image paths of libhuxdrs: statistics and median of a 4096 x 4096 image,
// the 3 x 3 median filter, object extraction and the Gaussian fit of one star, each against a
// memcpy of the pixels it reads, in the same run.
//
//   huxdrs-bench [rounds]
#include <hux/hux.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "vyx/HuxHandles.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"

namespace {

using ImagePtr = vyx::HuxImagePtr;

// Noise around 1000 with a few stars, of the given type and side.
ImagePtr starField(hux_size side, hux_type type) {
  ImagePtr image(hux_image_new(side, side, HUX_TYPE_DOUBLE));
  double* pixels = hux_image_get_data_double(image.get());
  std::mt19937_64 random(1);
  std::normal_distribution<double> noise(1000.0, 10.0);
  for (hux_size i = 0; i < side * side; ++i) {
    pixels[i] = noise(random);
  }
  for (hux_size star = 1; star <= 20; ++star) {
    const double cx = static_cast<double>(side) * star / 21.0, cy = static_cast<double>(side) * (21 - star) / 21.0;
    for (hux_size y = static_cast<hux_size>(cy) - 10; y <= static_cast<hux_size>(cy) + 10; ++y) {
      for (hux_size x = static_cast<hux_size>(cx) - 10; x <= static_cast<hux_size>(cx) + 10; ++x) {
        const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        pixels[(y - 1) * side + (x - 1)] += 5000.0 * std::exp(-0.5 * r2 / 4.0);
      }
    }
  }
  return ImagePtr(type == HUX_TYPE_DOUBLE ? image.release() : hux_image_cast(image.get(), type));
}

struct PixelType {
  hux_type type;
  const char* name;
  std::size_t bytes;
};
const PixelType kInt{HUX_TYPE_INT, "int", sizeof(int)};
const PixelType kFloat{HUX_TYPE_FLOAT, "float", sizeof(float)};
const PixelType kDouble{HUX_TYPE_DOUBLE, "double", sizeof(double)};

// One line: `what` on a star field of the side and type, against a memcpy of its pixels.
void Measure(const char* what, hux_size side, const PixelType& type, const vyx::bench::Rounds& rounds,
             const std::function<void(hux_image*)>& work) {
  const ImagePtr image = starField(side, type.type);
  const std::string name =
      std::string(what) + " " + std::to_string(side) + " x " + std::to_string(side) + " " + type.name;
  vyx::bench::PrintAgainstMemcpy(name, static_cast<std::size_t>(side * side) * type.bytes, rounds,
                                 {[&] { work(image.get()); }});
}

volatile double sink = 0;

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Rounds rounds = vyx::bench::StartWithRounds(
      argc, argv, "hux data reduction on star fields, median wall time against a memcpy of the pixels read");
  hux_init(HUX_INIT_DEFAULT);

  const auto median = [](hux_image* image) { sink = hux_image_get_median(image); };
  Measure("median", 700, kFloat, rounds, median);
  Measure("median", 4096, kInt, rounds, median);
  Measure("median", 4096, kFloat, rounds, median);
  Measure("median", 4096, kDouble, rounds, median);
  const auto stats = [](hux_image* image) {
    const vyx::HuxStatsPtr all(hux_stats_new_from_image(image, HUX_STATS_ALL));
    sink = all ? 1 : 0;
  };
  Measure("all statistics", 4096, kFloat, rounds, stats);
  Measure("all statistics", 4096, kDouble, rounds, stats);
  Measure("min and max", 4096, kFloat, rounds,
          [](hux_image* image) { sink = hux_image_get_min(image) + hux_image_get_max(image); });

  const vyx::HuxMaskPtr kernel(hux_mask_new(3, 3));
  hux_mask_not(kernel.get());
  for (const auto& c : {std::make_pair(700, kFloat), std::make_pair(4096, kFloat), std::make_pair(4096, kInt)}) {
    const ImagePtr out(hux_image_new(c.first, c.first, c.second.type));
    Measure("3 x 3 median filter", c.first, c.second, rounds, [&](hux_image* image) {
      hux_image_filter_mask(out.get(), image, kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER);
    });
  }
  Measure("sigma extraction", 4096, kFloat, rounds, [](hux_image* image) {
    const vyx::HuxAperturesPtr apertures(hux_apertures_extract_sigma(image, 10.0));
    sink = apertures ? 1 : 0;
  });

  // The fit of one star of a 1024 x 1024 field in a square window, against a memcpy of the window.
  const ImagePtr field = starField(1024, HUX_TYPE_FLOAT);
  const hux_size x = static_cast<hux_size>(1024.0 / 21.0), y = static_cast<hux_size>(1024.0 * 20 / 21.0);
  const vyx::HuxArrayPtr parameters(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  for (const hux_size window : {15, 41}) {
    vyx::bench::PrintAgainstMemcpy("gaussian fit " + std::to_string(window) + " x " + std::to_string(window),
                                   window * window * sizeof(float), rounds, {[&] {
                                     hux_fit_image_gaussian(field.get(), nullptr, x, y, window, window,
                                                            parameters.get(), nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr);
                                   }});
  }
  return 0;
}
