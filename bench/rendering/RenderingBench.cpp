// Prints the wall time the default renderer takes to turn a 4096 x 4096 image of each pixel type
// into a picture through a scaling table and a colour map, and through the grey ramp, next to a
// plain memcpy of the 64 MiB picture (one thread) in the same run, with the threads a pass uses.
//
//   rendering-bench [runs] [size]
#include <hux/hux.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imagePicture.h"
#include "vyx/vyxRenderingPluginHUXImages.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double medianMilliseconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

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
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const hux_size size = argc > 2 ? std::atoi(argv[2]) : 4096;
  const std::size_t bytes = static_cast<std::size_t>(size * size) * 4;
  std::printf("default renderer, %lld x %lld picture (%zu MiB), median wall time of %d runs\n", size, size, bytes >> 20,
              runs);
  std::printf("threads per picture pass: %d (of %u hardware threads)\n", vyx::RenderingThreads(size, size),
              std::thread::hardware_concurrency());

  std::vector<std::uint32_t> source(bytes / 4, 0x12345678u);
  std::vector<std::uint32_t> target(bytes / 4, 0u);
  const double copy_ms = medianMilliseconds(runs, [&] { std::memcpy(target.data(), source.data(), bytes); });
  std::printf("memcpy of the picture (warm buffers, 1 thread) %8.2f ms\n", copy_ms);

  vyx::scalingLut_t lut;
  lut.offset = 1000.0;
  lut.factor = 65535.0 / 71000.0;
  for (std::size_t i = 0; i < lut.lut.size(); ++i) lut.lut[i] = static_cast<std::uint32_t>(i >> 8);
  vyx::colorMapARGB_t colours;
  for (std::uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | k << 16 | (255 - k) << 8 | (k * 7 & 255);

  VyxRenderingPluginHUXImages renderer;
  const struct {
    hux_type type;
    const char* name;
  } types[] = {{HUX_TYPE_INT, "INT"}, {HUX_TYPE_FLOAT, "FLOAT"}, {HUX_TYPE_DOUBLE, "DOUBLE"}};
  for (const auto& t : types) {
    vyx::test::ImagePtr image = randomImage(t.type, size);
    const double item_ms = medianMilliseconds(runs, [&] {
      std::unique_ptr<VyxImageGraphicsItem> item(renderer.CreateGraphicsItem(image.get(), &colours, &lut));
    });
    const double kernel_ms =
        medianMilliseconds(runs, [&] { vyx::RenderScaledPicture(image.get(), lut, colours, target.data()); });
    const double grey_ms = medianMilliseconds(runs, [&] {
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
