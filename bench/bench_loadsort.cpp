// Ordering 1,000,000 load items by load set id, as the load card readers do at the end of a block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "deck/loadsort.hpp"

namespace {

constexpr int kItems = 1'000'000;

// Ids of `sets` load sets in random order, and the item order the exchanges leave.
void BM_LoadSort(benchmark::State &state) {
  const int sets = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  std::vector<std::int32_t> ids0(kItems);
  for (auto &v : ids0) v = std::uniform_int_distribution<int>(1, sets)(rng);
  std::vector<std::int32_t> order(kItems);
  for (auto _ : state) {
    std::vector<std::int32_t> ids = ids0;
    for (int k = 0; k < kItems; ++k) order[static_cast<size_t>(k)] = k;
    tamos::sortBySet(tamos::Span<std::int32_t>(ids), [&](std::int64_t i, std::int64_t j) {
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LoadSort)->Arg(1)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// Items of descending sets: an exchange at nearly every position.
void BM_LoadSortDescending(benchmark::State &state) {
  std::vector<std::int32_t> order(kItems);
  for (auto _ : state) {
    std::vector<std::int32_t> ids(kItems);
    for (int k = 0; k < kItems; ++k) ids[static_cast<size_t>(k)] = kItems - k;
    for (int k = 0; k < kItems; ++k) order[static_cast<size_t>(k)] = k;
    tamos::sortBySet(tamos::Span<std::int32_t>(ids), [&](std::int64_t i, std::int64_t j) {
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LoadSortDescending)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
