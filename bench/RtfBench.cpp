// The rich text reader on a 1 MB document (RtfDocument.h), read as stored
// bytes and as decoded UTF-16 text.
#include <benchmark/benchmark.h>

#include <string>

#include "RtfDocument.h"
#include "text/CharsetConvert.h"
#include "text/RtfReader.h"

namespace quenby {
namespace {

void ReadBytes(benchmark::State& state) {
  const std::string& document = bench::RtfDocument();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtf(document));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);

void ReadWide(benchmark::State& state) {
  const std::u16string document = Utf8ToWide(bench::RtfDocument());
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtf(std::u16string_view(document)));
  // Bytes of the stored document, so that both figures compare.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(ReadWide)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenby
