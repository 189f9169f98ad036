// Figures for the large-image paths of libhuxdrs: statistics and median of a 4096 x 4096 image,
// the 3 x 3 median filter, object extraction and the Gaussian fit of one star.
#include <hux/hux.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "vyx/HuxHandles.h"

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

hux_type typeOf(const benchmark::State& state) {
  return state.range(1) == 0 ? HUX_TYPE_INT : state.range(1) == 1 ? HUX_TYPE_FLOAT : HUX_TYPE_DOUBLE;
}

void BM_Median(benchmark::State& state) {
  const ImagePtr image = starField(state.range(0), typeOf(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hux_image_get_median(image.get()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_Median)->Args({700, 1})->Args({4096, 0})->Args({4096, 1})->Args({4096, 2})->Unit(benchmark::kMillisecond);

void BM_StatsAll(benchmark::State& state) {
  const ImagePtr image = starField(state.range(0), typeOf(state));
  for (auto _ : state) {
    const vyx::HuxStatsPtr stats(hux_stats_new_from_image(image.get(), HUX_STATS_ALL));
    benchmark::DoNotOptimize(stats.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_StatsAll)->Args({4096, 1})->Args({4096, 2})->Unit(benchmark::kMillisecond);

void BM_MinMax(benchmark::State& state) {
  const ImagePtr image = starField(state.range(0), typeOf(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hux_image_get_min(image.get()) + hux_image_get_max(image.get()));
  }
}
BENCHMARK(BM_MinMax)->Args({4096, 1})->Unit(benchmark::kMillisecond);

void BM_MedianFilter3x3(benchmark::State& state) {
  const ImagePtr image = starField(state.range(0), typeOf(state));
  ImagePtr out(hux_image_new(state.range(0), state.range(0), typeOf(state)));
  const vyx::HuxMaskPtr kernel(hux_mask_new(3, 3));
  hux_mask_not(kernel.get());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        hux_image_filter_mask(out.get(), image.get(), kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_MedianFilter3x3)->Args({700, 1})->Args({4096, 1})->Args({4096, 0})->Unit(benchmark::kMillisecond);

void BM_ExtractSigma(benchmark::State& state) {
  const ImagePtr image = starField(state.range(0), typeOf(state));
  for (auto _ : state) {
    const vyx::HuxAperturesPtr apertures(hux_apertures_extract_sigma(image.get(), 10.0));
    benchmark::DoNotOptimize(apertures.get());
  }
}
BENCHMARK(BM_ExtractSigma)->Args({4096, 1})->Unit(benchmark::kMillisecond);

void BM_GaussianFit(benchmark::State& state) {
  const ImagePtr image = starField(1024, HUX_TYPE_FLOAT);
  const hux_size x = static_cast<hux_size>(1024.0 / 21.0), y = static_cast<hux_size>(1024.0 * 20 / 21.0);
  const vyx::HuxArrayPtr parameters(hux_array_new(HUX_GAUSS_SIZE, HUX_TYPE_DOUBLE));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hux_fit_image_gaussian(image.get(), nullptr, x, y, state.range(0), state.range(0),
                                                    parameters.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr));
  }
}
BENCHMARK(BM_GaussianFit)->Arg(15)->Arg(41)->Unit(benchmark::kMicrosecond);

}  // namespace
