/*
 * Times pack_window on one fixed pseudo-random image, about a third of it zeros, counting each of
 * the window's 160 x 85 pixels as an item.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "bitcrop/convert_screen.h"

namespace {

void BM_PackWindow(benchmark::State& state) {
  bitcrop::ScreenImage image;
  std::mt19937 random(1);
  for (auto& pixel : image) pixel = random() % 3 == 0 ? 0 : 1;
  bitcrop::SrfBitmap bitmap;
  for (auto _ : state) {
    bitcrop::pack_window(bitcrop::ScreenPixels(image.data()), bitmap);
    benchmark::DoNotOptimize(bitmap);
  }
  state.SetItemsProcessed(state.iterations() * 13600);
}
BENCHMARK(BM_PackWindow);

}  // namespace
