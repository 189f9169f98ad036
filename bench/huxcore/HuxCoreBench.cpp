// Whole-image operations of the hux core library on square float images, each against a memcpy of
// the image in the same run.
//
//   huxcore-bench [rounds]
#include <hux/hux.h>

#include <cstdio>
#include <string>

#include "vyx/HuxHandles.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"
#include "vyx/testsupport/TempDir.h"

namespace {

using vyx::HuxImagePtr;

// Pixel i holds i % 4093, so the ramp restarts after 4092: pixel 4092 is 4092 and pixel 4093 is 0
// again. These whole numbers are exact in a float, and since 4093 divides neither 512 nor 4096,
// neighbouring rows differ. The returned handle owns the image.
HuxImagePtr filledImage(hux_size side) {
  HuxImagePtr image(hux_image_new(side, side, HUX_TYPE_FLOAT));
  float* data = hux_image_get_data_float(image.get());
  for (hux_size i = 0; i < side * side; ++i) data[i] = static_cast<float>(i % 4093);
  return image;
}

std::string sized(const char* what, hux_size side) {
  return std::string(what) + " " + std::to_string(side) + " x " + std::to_string(side);
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Rounds rounds = vyx::bench::StartWithRounds(
      argc, argv, "hux core on float images, median wall time against a memcpy of the image");
  hux_init(HUX_INIT_DEFAULT);

  const vyx::test::TempDir dir("huxcore-bench");
  const std::string path = dir.file("image.fits");
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer;
  // image, second operand and path therefore arrive as arguments, even where a case ignores them.
  const struct {
    const char* what;
    hux_size side;
    void (*operation)(hux_image* a, const hux_image* b, const std::string& path);
  } cases[] = {
      {"add", 512, [](auto a, auto b, auto&) { hux_image_add(a, b); }},
      {"add", 4096, [](auto a, auto b, auto&) { hux_image_add(a, b); }},
      {"flip rows", 512, [](auto a, auto, auto&) { hux_image_flip(a, 0); }},
      {"flip rows", 4096, [](auto a, auto, auto&) { hux_image_flip(a, 0); }},
      {"flip columns", 512, [](auto a, auto, auto&) { hux_image_flip(a, 2); }},
      {"flip columns", 4096, [](auto a, auto, auto&) { hux_image_flip(a, 2); }},
      {"turn", 512, [](auto a, auto, auto&) { hux_image_turn(a, 1); }},
      {"turn", 4096, [](auto a, auto, auto&) { hux_image_turn(a, 1); }},
      {"cast to double", 4096, [](auto a, auto, auto&) { HuxImagePtr(hux_image_cast(a, HUX_TYPE_DOUBLE)); }},
      {"save and load", 2048,
       [](auto a, auto, auto& file) {
         hux_image_save(a, file.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_CREATE);
         // The temporary handle frees the loaded image at the end of this statement, so the
         // release counts towards the measured time.
         HuxImagePtr(hux_image_load(file.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
       }},
  };
  for (const auto& c : cases) {
    // Operations work on a in place and it is not refilled between rounds: with add, a pixel that
    // starts at 5 holds 20 after three calls.
    const HuxImagePtr a = filledImage(c.side);
    const HuxImagePtr b = filledImage(c.side);
    // The reference size is one float image, 64 MiB for side 4096, even for the cast, whose result
    // takes twice that.
    vyx::bench::PrintAgainstMemcpy(sized(c.what, c.side), c.side * c.side * sizeof(float), rounds,
                                   {[&] { c.operation(a.get(), b.get(), path); }});
  }
  return 0;
}
