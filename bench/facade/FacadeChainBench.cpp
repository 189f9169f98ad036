// Prints the time of each stage of the chain a 4096 x 4096 16-bit stream sample goes through, next to
// a plain memcpy of the image: ImageBuffer (sample to image) and ImageHandling (bias, flip, turn,
// MINMAX levels), the linear scaling table, and the picture through table and colour map.
//
//   facade-bench [frames] [size]
#include <hux/hux.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "SampleBuilder.h"
#include "vyx/HuxHandles.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"
#include "vyx/imagePicture.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"
#include "vyx/testsupport/BenchReport.h"

namespace {

std::vector<uint8_t> randomPixels(uint32_t size, unsigned seed) {
  std::vector<uint16_t> pixels(static_cast<std::size_t>(size) * size);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(1000, 60000);
  for (uint16_t& pixel : pixels) pixel = static_cast<uint16_t>(value(random));
  return vyx::test::Bytes(pixels);
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "[frames] [size]", 2);
  const int frames = arguments.Integer(0, 15, 3, 100000);
  const uint32_t size = static_cast<uint32_t>(arguments.Integer(1, 4096, 16, 16384));
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  // Median of the times of `frames` runs; prepare (untimed) runs before each.
  const auto median = [frames](const std::function<void()>& prepare, const std::function<void()>& work) {
    return vyx::bench::MedianMs(vyx::bench::Rounds::Exactly(frames), {work, prepare});
  };
  vyx::bench::PrintConditions();
  std::printf("chain of a %u x %u UINT16 sample, median of %d frames, %u hardware threads\n", size, size, frames,
              std::thread::hardware_concurrency());

  // The plain copy the chain is measured against: the 16-bit image, warm buffers.
  const std::vector<uint8_t> pixels_a = randomPixels(size, 1);
  const double copy_ms = vyx::bench::MemcpyMs(pixels_a.size(), vyx::bench::Rounds::Exactly(frames));

  std::unique_ptr<vyx::ImageHandling> facade(new vyx::ImageHandling);
  vyx::ImageBuffer* buffer = facade->get_ImageBuffer();
  const MetaDataElementsImage2D record = vyx::test::Image2D(vyx::UINT16, size, size);
  const std::vector<uint8_t> bias_pixels = randomPixels(size, 2);
  for (uint16_t* p = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(bias_pixels.data()));
       p < reinterpret_cast<const uint16_t*>(bias_pixels.data() + bias_pixels.size()); ++p) {
    *p = static_cast<uint16_t>(*p / 64);  // a dim bias
  }

  // Bias from a first sample, then bias on, flip x and turn, MINMAX levels of the first image.
  buffer->ProcessDataSample(vyx::test::Sample(record, bias_pixels));
  facade->StoreActualImageAsBiasInSlot("bias", 0);
  facade->EnableBias(true);
  facade->ApplyBias(0);
  facade->set_FlipXFlag(true);
  facade->set_RotateFlag(true);
  facade->ResetCutLevels();

  // Samples arrive as new objects (the subscriber makes one per read); making them is not timed.
  std::unique_ptr<vyx::DataSample> sample;
  const std::vector<uint8_t>* sources[] = {&pixels_a, &bias_pixels};
  int next = 0;
  const auto newSample = [&] { sample = vyx::test::Sample(record, *sources[next++ % 2]); };
  const double sample_ms = median(newSample, [&] { buffer->ProcessDataSample(std::move(sample)); });
  const double facade_ms = median([] {}, [&] { facade->ReprocessImage(); });

  // The facade pass by flag state (bias on).
  std::printf("facade pass by state (bias on):");
  for (int state = 0; state < 8; ++state) {
    facade->set_FlipXFlag((state & 1) != 0);
    facade->set_FlipYFlag((state & 2) != 0);
    facade->set_RotateFlag((state & 4) != 0);
    facade->ReprocessImage();  // shapes both processed images
    facade->ReprocessImage();
    std::printf(" %s%s%s %.1f ms", state & 1 ? "x" : "-", state & 2 ? "y" : "-", state & 4 ? "t" : "-",
                median([] {}, [&] { facade->ReprocessImage(); }));
  }
  std::printf("\n");
  facade->set_FlipXFlag(true);
  facade->set_FlipYFlag(false);
  facade->set_RotateFlag(true);
  facade->ReprocessImage();

  vyx::scalingLut_t* lut = nullptr;
  double level = 0.0;
  const double lut_ms = median(
      [&] {
        facade->ApplyCutLevelsManual(level, 60000 + level);
        level += 1;
      },
      [&] { lut = facade->get_LinearScalingLut(); });
  const double cached_lut_ms = median([] {}, [&] { lut = facade->get_LinearScalingLut(); });
  vyx::colorMapARGB_t colors;
  for (uint32_t i = 0; i < 256; ++i) colors[i] = 0xFF000000u + i * 0x010101u;
  std::vector<uint32_t> picture(pixels, 0);
  const hux_image* processed = facade->get_Image();
  const double picture_ms = median([] {}, [&] { vyx::RenderScaledPicture(processed, *lut, colors, picture.data()); });

  // The same chain as separate library calls into a fresh image, for comparison.
  const hux_image* source = buffer->get_Image();
  const double plain_ms = median([] {},
                                 [&] {
                                   const vyx::HuxImagePtr image(hux_image_duplicate(source));
                                   const vyx::HuxImagePtr bias(hux_image_duplicate(source));
                                   hux_image_subtract(image.get(), bias.get());
                                   hux_image_flip(image.get(), 0);
                                   hux_image_turn(image.get(), 1);
                                 });

  const double chain_ms = sample_ms + lut_ms + picture_ms;
  std::printf("memcpy of the 16-bit image (%zu MiB)      %8.2f ms\n", pixels_a.size() >> 20, copy_ms);
  std::printf("sample through buffer and facade          %8.2f ms  (%.1fx memcpy)\n", sample_ms, sample_ms / copy_ms);
  std::printf("  of which facade (copy, bias, flip, turn) %8.2f ms  (%.1fx memcpy)\n", facade_ms, facade_ms / copy_ms);
  std::printf("linear scaling table, new levels          %8.2f ms\n", lut_ms);
  std::printf("linear scaling table, same levels         %8.3f ms\n", cached_lut_ms);
  std::printf("picture through table and colour map      %8.2f ms  (%.1fx memcpy)\n", picture_ms, picture_ms / copy_ms);
  std::printf("whole chain per sample                    %8.2f ms  (%.1fx memcpy, target 12x)\n", chain_ms,
              chain_ms / copy_ms);
  std::printf("plain library calls, fresh images         %8.2f ms  (%.1fx memcpy; facade part only)\n", plain_ms,
              plain_ms / copy_ms);
  return 0;
}
