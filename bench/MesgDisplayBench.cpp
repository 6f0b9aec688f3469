// From a selected message's bytes to what the pane shows: the whole parse
// and the display pipeline (fields, body decoded, double returns, quote
// lines, attachments).
#include <benchmark/benchmark.h>

#include "MesgDisplayBench.h"
#include "text/MesgDisplay.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

void BM_ParseAndDisplay(benchmark::State& state) {
  const std::string text = bench::BenchMessage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TMimeMessage message;
    message.Parse(text, false);
    const TMesgDisplay display = DisplayMesg(message, {});
    benchmark::DoNotOptimize(display.Body.Lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndDisplay)->Arg(5 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenby
