// Prints the wall time the default renderer takes to turn a 4096 x 4096 image of each pixel type
// into a picture through a scaling table and a colour map, and through the grey ramp, next to a
// plain memcpy of the 64 MiB picture (one thread) in the same run, with the threads a pass uses.
//
//   rendering-bench [runs] [size]
#include <hux/hux.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imagePicture.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"
#include "vyx/testsupport/BenchReport.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

// The fixed seed gives each pixel type the same sequence of values in each run; INT drops the
// fraction, FLOAT rounds. Any type other than INT and FLOAT is filled as double, so a further type
// needs a branch of its own.
vyx::test::ImagePtr randomImage(hux_type type, hux_size size) {
  vyx::test::ImagePtr image(hux_image_new(size, size, type));
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1000.0, 70000.0);
  const std::size_t count = static_cast<std::size_t>(size * size);
  if (type == HUX_TYPE_INT) {
    int* pixels = hux_image_get_data_int(image.get());
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<int>(value(random));
  } else if (type == HUX_TYPE_FLOAT) {
    float* pixels = hux_image_get_data_float(image.get());
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<float>(value(random));
  } else {
    double* pixels = hux_image_get_data_double(image.get());
    for (std::size_t i = 0; i < count; ++i) pixels[i] = value(random);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "[runs] [size]", 2);
  const int runs = arguments.Integer(0, 11, 3, 100000);
  const hux_size size = arguments.Integer(1, 4096, 16, 16384);
  const auto medianMilliseconds = [runs](const std::function<void()>& work) {
    return vyx::bench::MedianMs(vyx::bench::Rounds::Exactly(runs), {work});
  };
  vyx::bench::PrintConditions();
  // Four bytes per pixel: 4096 x 4096 x 4 = 67108864 bytes, printed as 64 MiB. The shift rounds
  // down, so size 16 (1024 bytes) prints as 0 MiB.
  const std::size_t bytes = static_cast<std::size_t>(size * size) * 4;
  std::printf("default renderer, %lld x %lld picture (%zu MiB), median wall time of %d runs\n", size, size, bytes >> 20,
              runs);
  std::printf("threads per picture pass: %d (of %u hardware threads)\n", vyx::RenderingThreads(size, size),
              std::thread::hardware_concurrency());

  // Filling the vector touches its pages here, so the passes timed below write into memory that is
  // already in place.
  std::vector<std::uint32_t> target(bytes / 4, 0u);
  const double copy_ms = vyx::bench::MemcpyMs(bytes, vyx::bench::Rounds::Exactly(runs));
  std::printf("memcpy of the picture (warm buffers, 1 thread) %8.2f ms\n", copy_ms);

  vyx::scalingLut_t lut;
  // Matched to the values of randomImage: taken as (value + offset) x factor, -1000 gives 0 and
  // 70000 gives 65535.
  lut.offset = 1000.0;
  lut.factor = 65535.0 / 71000.0;
  // 256 neighbouring entries share one value: 0 to 255 give 0, 256 gives 1 and 65535 gives 255,
  // the last colour filled below.
  for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<std::uint32_t>(i >> 8);
  vyx::colorMapARGB_t colours;
  // Shifts bind tighter than &, and & tighter than |. For k = 100 the parts are 100, 155 and 700 &
  // 255 = 188, which makes 0xFF649BBC.
  for (std::uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | k << 16 | (255 - k) << 8 | (k * 7 & 255);

  VyxRenderingPluginHUXImages renderer;
  const struct {
    hux_type type;
    const char* name;
  } types[] = {{HUX_TYPE_INT, "INT"}, {HUX_TYPE_FLOAT, "FLOAT"}, {HUX_TYPE_DOUBLE, "DOUBLE"}};
  for (const auto& t : types) {
    vyx::test::ImagePtr image = randomImage(t.type, size);
    // The unique_ptr deletes the item inside the timed lambda, so the figure covers its creation
    // and its destruction.
    const double item_ms = medianMilliseconds(
        [&] { std::unique_ptr<VyxImageGraphicsItem> item(renderer.CreateGraphicsItem(image.get(), &colours, &lut)); });
    // Each run writes into the same target, so unlike item_ms this figure holds no creation or
    // deletion of an item.
    const double kernel_ms =
        medianMilliseconds([&] { vyx::RenderScaledPicture(image.get(), lut, colours, target.data()); });
    const double grey_ms = medianMilliseconds([&] {
      std::unique_ptr<VyxImageGraphicsItem> item(renderer.CreateGraphicsItem(image.get(), &colours, nullptr));
    });
    std::printf("%-6s new picture item (table, colour map)     %8.2f ms  (%.2fx memcpy)\n", t.name, item_ms,
                item_ms / copy_ms);
    std::printf("%-6s   of which the pass into a warm picture  %8.2f ms  (%.2fx memcpy)\n", t.name, kernel_ms,
                kernel_ms / copy_ms);
    std::printf("%-6s new picture item (grey ramp)             %8.2f ms  (%.2fx memcpy)\n", t.name, grey_ms,
                grey_ms / copy_ms);
  }
  return 0;
}
