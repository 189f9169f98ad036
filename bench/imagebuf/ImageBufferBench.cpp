// Time to turn one sample into the buffer's current image, as the reader thread does per sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SampleBuilder.h"
#include "vyx/ImageBuffer.h"

namespace {

using namespace vyx;

// A 1000 x 1000 cube layer of the data type (the publisher's unsigned modes), in either byte order.
void BM_WholeImage(benchmark::State& state) {
  const uint32_t data_type = static_cast<uint32_t>(state.range(0));
  const bool big_endian = state.range(1) != 0;
  MetaDataElementsImage3D record = test::Image3D(data_type, 1000, 1000, 1);
  record.meta_data_base.byte_order_little_endian = !big_endian;
  const std::vector<uint8_t> data(1000 * 1000 * test::WidthOf(data_type), 1);
  ImageBuffer buffer;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<DataSample> sample = test::Sample(record, data);
    state.ResumeTiming();
    buffer.ProcessDataSample(std::move(sample));
    benchmark::DoNotOptimize(buffer.get_Image());
  }
}

// One 100 x 100 segment of a 5 x 5 chunk image (the publisher's segmented mode), pasted together
// with the copy of the previous segment.
void BM_Segment(benchmark::State& state) {
  const uint32_t data_type = static_cast<uint32_t>(state.range(0));
  MetaDataElementsImage2D record = test::Image2D(data_type, 100, 100);
  record.meta_data_base.complete_flag = false;
  record.number_chunks_x = record.number_chunks_y = 5;
  record.image_id = 1;
  const std::vector<uint8_t> data(100 * 100 * test::WidthOf(data_type), 1);
  ImageBuffer buffer;
  uint32_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    record.first_pixel_x = (n % 5) * 100;
    record.first_pixel_y = (n / 5 % 5) * 100;
    ++n;
    std::unique_ptr<DataSample> sample = test::Sample(record, data);
    state.ResumeTiming();
    buffer.ProcessDataSample(std::move(sample));
    benchmark::DoNotOptimize(buffer.get_Image());
  }
}

BENCHMARK(BM_WholeImage)
    ->ArgNames({"type", "big_endian"})
    ->Args({UINT16, 0})
    ->Args({UINT16, 1})
    ->Args({UINT32, 0})
    ->Args({FLOAT32, 0})
    ->Args({FLOAT32, 1})
    ->Args({FLOAT64, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Segment)->ArgNames({"type"})->Arg(SINT16)->Arg(FLOAT32)->Unit(benchmark::kMicrosecond);

}  // namespace
