// Whole-image operations on square float images (side given by the range argument).
#include <hux/hux.h>

#include <benchmark/benchmark.h>

#include "vyx/HuxHandles.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using vyx::HuxImagePtr;

HuxImagePtr filledImage(hux_size side) {
  HuxImagePtr image(hux_image_new(side, side, HUX_TYPE_FLOAT));
  float* data = hux_image_get_data_float(image.get());
  for (hux_size i = 0; i < side * side; ++i) data[i] = static_cast<float>(i % 4093);
  return image;
}

void setPixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(0) * static_cast<int64_t>(sizeof(float)));
}

void BM_Add(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  const HuxImagePtr b = filledImage(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hux_image_add(a.get(), b.get()));
  setPixels(state);
}

void BM_FlipRows(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hux_image_flip(a.get(), 0));
  setPixels(state);
}

void BM_FlipColumns(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hux_image_flip(a.get(), 2));
  setPixels(state);
}

void BM_Turn(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hux_image_turn(a.get(), 1));
  setPixels(state);
}

void BM_CastToDouble(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  for (auto _ : state) HuxImagePtr(hux_image_cast(a.get(), HUX_TYPE_DOUBLE));
  setPixels(state);
}

void BM_SaveAndLoad(benchmark::State& state) {
  const HuxImagePtr a = filledImage(state.range(0));
  const std::string path = "/tmp/huxcore-bench-" + std::to_string(::getpid()) + ".fits";
  for (auto _ : state) {
    hux_image_save(a.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_CREATE);
    HuxImagePtr(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  }
  setPixels(state);
  std::remove(path.c_str());
}

BENCHMARK(BM_Add)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipRows)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipColumns)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastToDouble)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoad)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
