// Time to open and load FITS files as the viewer does: files of many small extensions (header
// scan and mosaic), one large image, and the header of a single HDU.
#include <benchmark/benchmark.h>
#include <hux/hux.h>

#include <map>
#include <memory>
#include <string>

#include "vyx/DataFile.h"
#include "vyx/ImageBuffer.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace {

using namespace vyx;

test::TempDir& Folder() {
  static test::TempDir dir("imagefile-bench");
  return dir;
}

// A primary 8 x 8 image and extensions - 1 image extensions of 8 x 8 pixels with a few keywords each.
const std::string& ManyExtensions(int extensions) {
  static std::map<int, std::string> files;
  auto found = files.find(extensions);
  if (found != files.end()) return found->second;
  const std::string path = Folder().file("many-" + std::to_string(extensions) + ".fits");
  test::FitsImage cell;
  cell.bitpix = -32;
  cell.axes = {8, 8};
  cell.values = test::Ramp(64);
  cell.keywords = {{"OBJECT", "field"}, {"EXPTIME", 1.5}, {"CRPIX1", 4.0}, {"CRVAL1", 150.0}};
  test::FitsTestWriter writer(path);
  for (int i = 0; i <= extensions; ++i) writer.addImage(cell);
  writer.close();
  return files.emplace(extensions, path).first->second;
}

const std::string& LargeImage() {
  static const std::string path = [] {
    const std::string file = Folder().file("large.fits");
    test::FitsImage image;
    image.bitpix = -32;
    image.axes = {2048, 2048};
    image.values = test::Ramp(2048 * 2048);
    test::WriteFitsImage(file, image);
    return file;
  }();
  return path;
}

void BM_OpenManyExtensions(benchmark::State& state) {
  const std::string& path = ManyExtensions(static_cast<int>(state.range(0)));
  DataFile file;
  for (auto _ : state) benchmark::DoNotOptimize(file.OpenFile(path, 0));
}

void BM_MosaicManyExtensions(benchmark::State& state) {
  const std::string& path = ManyExtensions(static_cast<int>(state.range(0)));
  ImageBuffer buffer;
  for (auto _ : state) benchmark::DoNotOptimize(buffer.LoadImageExtensionsAsOne(path));
}

void BM_LoadLargeImage(benchmark::State& state) {
  const std::string& path = LargeImage();
  ImageBuffer buffer;
  for (auto _ : state) benchmark::DoNotOptimize(buffer.LoadFile(path, 0));
}

void BM_HeaderOfOneHdu(benchmark::State& state) {
  const std::string& path = ManyExtensions(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hux_propertylist* header = hux_propertylist_load(path.c_str(), state.range(0));
    benchmark::DoNotOptimize(header);
    hux_propertylist_delete(header);
  }
}

BENCHMARK(BM_OpenManyExtensions)->ArgName("extensions")->Arg(10)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosaicManyExtensions)->ArgName("extensions")->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderOfOneHdu)->ArgName("hdu")->Arg(0)->Arg(10)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
