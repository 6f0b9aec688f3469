// The GUI thread's time per progress event of an index run while a search
// filters the list view: each event brings the hits of the messages the
// last batch indexed (5,000, in the store's order, which is not the list's;
// a tenth of them match), as every hit so far (the filter's keys replaced)
// or as the hits the batch added. first_cpu_ms is the run's first event,
// which reads every key of the list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <ctime>
#include <numeric>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "controls/VirtualListView.h"
#include "model/TestItems.h"  // tests/model

namespace quenby {
namespace {

using test::TIntItem;
using test::TIntItems;

constexpr int kBatch = 5000;

class TBenchView : public TVirtualListView {
 public:
  using TVirtualListView::TVirtualListView;
  ~TBenchView() override { StopMeasuring(); }

 protected:
  QString ItemText(const TVirtItem* item, std::int32_t) const override {
    return QString::number(static_cast<const TIntItem*>(item)->Value);
  }
};

// A message's key as a folder file's index gives it: its number.
class TKeyedItem : public TIntItem {
 public:
  using TIntItem::TIntItem;
  std::string GetKey() const override { return std::to_string(Value); }
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_ProgressEvent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool added = state.range(1) != 0;
  std::mt19937 random(1);
  std::vector<int> indexed(static_cast<std::size_t>(n));
  std::iota(indexed.begin(), indexed.end(), 0);
  // The list's order is not the one its items were made in: a row's
  // neighbour lies elsewhere in memory, as in a list sorted by subject.
  std::shuffle(indexed.begin(), indexed.end(), random);
  auto items = std::make_unique<TIntItems>();
  for (const int value : indexed) items->Add(new TKeyedItem(items.get(), value));
  items->Sort();
  // The index reads the messages in an order of its own.
  std::shuffle(indexed.begin(), indexed.end(), random);
  TBenchView view;
  view.resize(600, 400);
  view.Columns().Add().SetCaption(QStringLiteral("Value"));
  view.SetItems(std::move(items));
  view.show();
  view.SetRowFilter({});
  QApplication::processEvents();

  std::unordered_set<std::string> all;
  std::size_t next = 0;
  // What the event of the next batch brings: the hits among the messages it
  // indexed, or every hit so far.
  const auto nextEvent = [&] {
    std::unordered_set<std::string> hits;
    for (const std::size_t end = std::min(indexed.size(), next + kBatch); next < end; ++next)
      if (indexed[next] % 10 == 0) hits.insert(std::to_string(indexed[next]));
    if (added) return hits;
    all.insert(hits.begin(), hits.end());
    return all;
  };
  const auto apply = [&](std::unordered_set<std::string> hits) {
    if (added)
      view.ChangeRowKeys(hits, {});
    else
      view.SetRowFilter(std::move(hits));
  };
  // The first event of a run indexes every key of the list for the ones
  // after it: timed apart.
  std::unordered_set<std::string> first = nextEvent();
  const double start = ThreadCpuMs();
  apply(std::move(first));
  state.counters["first_cpu_ms"] = ThreadCpuMs() - start;
  for (auto _ : state) {
    state.PauseTiming();
    if (next >= indexed.size()) {
      state.SkipWithError("the run ended before the iterations did");
      break;
    }
    std::unordered_set<std::string> hits = nextEvent();
    state.ResumeTiming();
    apply(std::move(hits));
  }
  state.SetLabel(std::to_string(n) + " messages, " + (added ? "hits added" : "every hit"));
  state.counters["rows"] = view.Count();
}
BENCHMARK(BM_ProgressEvent)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
}  // namespace quenby

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
