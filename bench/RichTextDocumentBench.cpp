// The 1 MB rich text document (RtfDocument.h) shown as a text control
// would: read and put into a QTextDocument, then laid out at a pane's width,
// on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include "RtfDocument.h"
#include "controls/RichTextDocument.h"

namespace quenby {
namespace {

const QString& Document() {
  static const QString text = QString::fromUtf8(bench::RtfDocument());
  return text;
}

void SetDocument(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument document;
    SetRichText(document, Document());
    benchmark::DoNotOptimize(document.blockCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Document().size());
}
BENCHMARK(SetDocument)->Unit(benchmark::kMillisecond);

void SetAndLayOut(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument document;
    document.setTextWidth(800);
    SetRichText(document, Document());
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Document().size());
}
BENCHMARK(SetAndLayOut)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenby

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
