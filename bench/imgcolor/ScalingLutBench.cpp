// Time to rebuild one 65536-entry scaling table, as the image widget does for every picture.
#include <benchmark/benchmark.h>

#include <memory>

#include "vyx/imageColor.h"

namespace {

enum Kind { LINEAR, LOG, SQRT };

void BM_ScalingLut(benchmark::State& state) {
  std::unique_ptr<vyx::ImageColor> color(new vyx::ImageColor);
  const double min = static_cast<double>(state.range(1));
  const double max = static_cast<double>(state.range(2));
  for (auto _ : state) {
    vyx::scalingLut_t* table = nullptr;
    switch (state.range(0)) {
      case LOG:
        table = color->get_LogarithmicScalingLut(min, max);
        break;
      case SQRT:
        table = color->get_SqrtScalingLut(min, max);
        break;
      default:
        table = color->get_LinearScalingLut(min, max);
        break;
    }
    benchmark::DoNotOptimize(table->lut[32768]);
  }
}

BENCHMARK(BM_ScalingLut)
    ->ArgNames({"kind", "min", "max"})
    ->Args({LINEAR, 0, 1000})
    ->Args({LINEAR, -1000, 300000})
    ->Args({LOG, 0, 1000})
    ->Args({LOG, -1000, 300000})
    ->Args({SQRT, 0, 1000})
    ->Args({SQRT, -1000, 300000});

}  // namespace
