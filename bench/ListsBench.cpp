// The row read path of a list view and sorted insertion.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_set>

#include "model/MultiReadSync.h"
#include "model/RowFilter.h"
#include "model/TestItems.h"  // tests/model

namespace quenby {
namespace {

using test::TIntItem;
using test::TIntItems;

// One row as the view reads it: acquire, read lock, read a field, unlock, release.
void BM_RowRead(benchmark::State& state) {
  TIntItems items;
  for (int i = 0; i < 1000; ++i) items.AddValue(i);
  std::int32_t row = 0;
  for (auto _ : state) {
    TVirtItem* item = items.AcquireItemAt(row);
    item->BeginRead();
    benchmark::DoNotOptimize(static_cast<TIntItem*>(item)->Value);
    item->EndRead();
    item->Release();
    row = (row + 1) % 1000;
  }
}
BENCHMARK(BM_RowRead);

// Inserting n items at their sorted places with Reposition.
void BM_RepositionInsert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TIntItems items;
    std::mt19937 rng(1);
    for (int i = 0; i < n; ++i) {
      items.AddValue(static_cast<int>(rng()));
      items.Reposition(i);
    }
    benchmark::DoNotOptimize(items.Count());
  }
  state.SetLabel(std::to_string(n) + " items");
}
BENCHMARK(BM_RepositionInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search filter brought up to date after a load's batch of 2,048 items
// merged all over a list of n: following the batch (1) or reading every
// key anew (0). A tenth of the items are hits.
void BM_FilterAfterABatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kBatch = 2048;
  std::mt19937 rng(1);
  TIntItems items;
  items.FollowInserts(state.range(1) != 0);
  const auto merge = [&](int count) {
    std::vector<TObject*> batch;
    for (int i = 0; i < count; ++i) {
      auto* item = new TIntItem(&items, static_cast<int>(rng()));
      item->Key = std::to_string(item->Value);
      batch.push_back(item);
    }
    items.MergeSorted(batch);
  };
  merge(n);
  std::unordered_set<std::string> keys;
  for (std::int32_t i = 0; i < n; i += 10) keys.insert(items.ItemAt(i)->GetKey());
  TRowFilter filter;
  filter.SetKeys(std::move(keys));
  filter.Update(items);
  for (auto _ : state) {
    state.PauseTiming();
    merge(kBatch);
    state.ResumeTiming();
    TReadLock read(items.Lock());
    filter.Update(items);
    benchmark::DoNotOptimize(filter.RowCount(items.RawCount()));
  }
  state.SetLabel(std::to_string(n) + " items, " + (state.range(1) ? "following" : "reading all"));
}
BENCHMARK(BM_FilterAfterABatch)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

}  // namespace
}  // namespace quenby
