// Loads of FITS files as the viewer makes them, each next to the work it is measured against, in
// the same run and alternately:
//   - a 4096 x 4096 image (int16, int32, float32, int64, and unsigned 64-bit as BITPIX 64 with
//     BZERO 2^63) into the image buffer, against a memcpy of the file's pixel bytes;
//   - the same file through the facade (ImageHandling::LoadFile), against the same image as a
//     stream sample through buffer and facade;
//   - header walks and mosaics of files of many small extensions.
// Writes its own files into a temporary folder; runs from any folder without arguments.
//
//   imagefile-bench [rounds]
#include <hux/hux.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SampleBuilder.h"
#include "vyx/DataFile.h"
#include "vyx/ImageBuffer.h"
#include "vyx/ImageHandling.h"
#include "vyx/testsupport/BenchArguments.h"
#include "vyx/testsupport/BenchReference.h"
#include "vyx/testsupport/BenchReport.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace {

using vyx::test::FitsImage;

constexpr long long kSize = 4096;

struct PixelType {
  const char* name;
  int bitpix;
  uint32_t data_type;
};

const PixelType kTypes[] = {{"int16", 16, vyx::SINT16}, {"int32", 32, vyx::SINT32}, {"float32", -32, vyx::FLOAT32}};
// Loaded from files only: no stream data type carries 64-bit integers (held as doubles).
const PixelType kFileOnlyTypes[] = {{"int64", 64, vyx::FLOAT64}};

// Pixel values that are not all alike, within each type's range.
double valueAt(long long i, int bitpix) {
  const long long v = (i * 7919) % 30011;
  return bitpix == -32 ? v * 0.25 - 1000.0 : static_cast<double>(v - 15000) * (bitpix == 32 ? 40000 : 1);
}

std::string writeImage(const vyx::test::TempDir& dir, const PixelType& type) {
  FitsImage image;
  image.bitpix = type.bitpix;
  image.axes = {kSize, kSize};
  image.values.resize(static_cast<std::size_t>(kSize * kSize));
  for (long long i = 0; i < kSize * kSize; ++i) image.values[static_cast<std::size_t>(i)] = valueAt(i, type.bitpix);
  const std::string path = dir.file(std::string(type.name) + ".fits");
  vyx::test::WriteFitsImage(path, image);
  return path;
}

// The same pixels as a little-endian sample of the type.
std::vector<uint8_t> samplePixels(const PixelType& type) {
  const std::size_t n = static_cast<std::size_t>(kSize * kSize);
  if (type.bitpix == 16) {
    std::vector<int16_t> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<int16_t>(valueAt(static_cast<long long>(i), 16));
    return vyx::test::Bytes(values);
  }
  if (type.bitpix == 32) {
    std::vector<int32_t> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(valueAt(static_cast<long long>(i), 32));
    return vyx::test::Bytes(values);
  }
  std::vector<float> values(n);
  for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(valueAt(static_cast<long long>(i), -32));
  return vyx::test::Bytes(values);
}

// A primary 8 x 8 image and `extensions` image extensions of 8 x 8 pixels with a few keywords each.
std::string manyExtensions(const vyx::test::TempDir& dir, int extensions) {
  const std::string path = dir.file("many-" + std::to_string(extensions) + ".fits");
  FitsImage cell;
  cell.bitpix = -32;
  cell.axes = {8, 8};
  cell.values = vyx::test::Ramp(64);
  cell.keywords = {{"OBJECT", "field"}, {"EXPTIME", 1.5}, {"CRPIX1", 4.0}, {"CRVAL1", 150.0}};
  vyx::test::FitsTestWriter writer(path);
  for (int i = 0; i <= extensions; ++i) writer.addImage(cell);
  writer.close();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "[rounds]", 1);
  const int rounds = arguments.Integer(0, 15, 3, 100000);
  const vyx::bench::Rounds exactly = vyx::bench::Rounds::Exactly(rounds);
  hux_init(HUX_INIT_DEFAULT);
  vyx::bench::PrintConditions();
  const vyx::test::TempDir dir("imagefile-bench");
  std::printf("%lld x %lld images, median of %d alternating rounds, %u hardware threads, files in %s\n", kSize, kSize,
              rounds, std::thread::hardware_concurrency(), dir.path().c_str());

  const auto loadAgainstMemcpy = [&](const PixelType& type) {
    const std::string path = writeImage(dir, type);
    const std::size_t bytes = static_cast<std::size_t>(kSize * kSize) * (std::abs(type.bitpix) / 8);
    vyx::ImageBuffer buffer;
    buffer.LoadFile(path, 0);  // both slots hold an image of the file's size
    buffer.LoadFile(path, 0);
    vyx::bench::PrintAgainstMemcpy(std::string("load ") + type.name, bytes, exactly,
                                   {[&] { buffer.LoadFile(path, 0); }});
  };
  for (const PixelType& type : kTypes) loadAgainstMemcpy(type);
  for (const PixelType& type : kFileOnlyTypes) loadAgainstMemcpy(type);
  {
    // Physical values 0 ... 30010, stored as value - 2^63: each is scaled by BZERO when loaded.
    std::vector<int64_t> stored(static_cast<std::size_t>(kSize * kSize));
    for (long long i = 0; i < kSize * kSize; ++i) {
      stored[static_cast<std::size_t>(i)] = INT64_MIN + static_cast<int64_t>(valueAt(i, 16) + 15000);
    }
    const std::string path = dir.file("uint64.fits");
    vyx::test::WriteFitsInt64Image(path, {kSize, kSize}, stored, {vyx::test::FitsCard("BZERO", "9223372036854775808")});
    vyx::ImageBuffer buffer;
    buffer.LoadFile(path, 0);
    buffer.LoadFile(path, 0);
    vyx::bench::PrintAgainstMemcpy("load uint64", stored.size() * sizeof(int64_t), exactly,
                                   {[&] { buffer.LoadFile(path, 0); }});
  }

  for (const PixelType& type : kTypes) {
    const std::string path = dir.file(std::string(type.name) + ".fits");
    const std::vector<uint8_t> pixels = samplePixels(type);
    const MetaDataElementsImage2D record = vyx::test::Image2D(type.data_type, kSize, kSize);
    vyx::ImageHandling file_facade;
    vyx::ImageHandling sample_facade;
    std::unique_ptr<vyx::DataSample> sample;
    file_facade.LoadFile(path, 0);
    file_facade.LoadFile(path, 0);
    for (int i = 0; i < 2; ++i) sample_facade.get_ImageBuffer()->ProcessDataSample(vyx::test::Sample(record, pixels));
    const std::vector<double> medians = vyx::bench::MediansInTurns(
        exactly, {{[&] { file_facade.LoadFile(path, 0); }},
                  {[&] { sample_facade.get_ImageBuffer()->ProcessDataSample(std::move(sample)); },
                   [&] { sample = vyx::test::Sample(record, pixels); }}});
    vyx::bench::PrintAgainst(std::string("LoadFile ") + type.name, medians[0], "sample", medians[1]);
  }

  for (int extensions : {100, 1000}) {
    const std::string path = manyExtensions(dir, extensions);
    vyx::ImageBuffer buffer;
    const double last = vyx::bench::MedianMs(exactly, {[&] { buffer.LoadFile(path, extensions); }});
    const double mosaic = vyx::bench::MedianMs(exactly, {[&] { buffer.LoadImageExtensionsAsOne(path); }});
    vyx::DataFile file;
    const double open = vyx::bench::MedianMs(exactly, {[&] { file.OpenFile(path, 0); }});
    std::printf("%d extensions: open %.2f ms, LoadFile of the last %.2f ms, mosaic %.2f ms\n", extensions, open, last,
                mosaic);
  }
  return 0;
}
