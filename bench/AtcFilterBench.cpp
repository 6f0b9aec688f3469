// The advertisement filter's worst case: a 2,000-line body that matches none
// of 500 dictionary entries, so that both passes compare every line with
// every entry. Body and entries are drawn from one vocabulary of common
// words, so that they share many trigrams, as real mail and phrases do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "settings/AtcIndex.h"
#include "settings/WideText.h"
#include "text/AdvertismentFilters.h"

namespace quenby {
namespace {

constexpr std::size_t kLines = 2000;
constexpr int kEntries = 500, kLevel = 90;

// Common words, separated by spaces.
constexpr std::string_view kWords =
    "the and you that was for are with his they this have from one had word but not "
    "what all were when your can said there use each which she how their will other "
    "about out many then them these some her would make like him into time has look "
    "two more write see number way could people than first water been call who its "
    "now find long down day did get come made may part offer free visit shop order "
    "today best price mail account service click here online special discount "
    "subscribe list message meeting project report friday morning please thanks "
    "regards attached";

std::vector<std::string> Vocabulary() {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < kWords.size();) {
    const std::size_t end = std::min(kWords.find(' ', start), kWords.size());
    words.emplace_back(kWords.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::u16string Phrase(std::mt19937& random, int words) {
  static const std::vector<std::string> vocabulary = Vocabulary();
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  std::string text;
  for (int w = 0; w < words; ++w) text += (w ? " " : "") + vocabulary[pick(random)];
  return Utf8ToUtf16(text);
}

struct TWorstCase {
  TWideLines Body;
  TAtcIndex Dictionary;
  TWorstCase() : Dictionary(Entries()) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> words(6, 14);
    while (Body.size() < kLines) {
      std::u16string line = Phrase(random, words(random));
      line[0] = static_cast<char16_t>(line[0] - u'a' + u'A');
      // A line that happens to hold an entry's words is drawn again.
      TWideLines one = {line + u"."};
      RemoveAdvertisements(one, &Dictionary, kLevel);
      if (!one.empty()) Body.push_back(one.front());
    }
  }
  static TAtcEntries Entries() {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> words(3, 6);
    TAtcEntries entries;
    for (int i = 0; i < kEntries; ++i)
      entries.push_back(AtcNormalized(Phrase(random, words(random))));
    return entries;
  }
};

void BM_RemoveAdvertisementsNoMatch(benchmark::State& state) {
  TWorstCase worst;
  for (auto _ : state) {
    // Nothing matches, so the body is never changed and serves each round.
    RemoveAdvertisements(worst.Body, &worst.Dictionary, kLevel);
    if (worst.Body.size() != kLines) {
      state.SkipWithError("a line matched: not the worst case");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}
BENCHMARK(BM_RemoveAdvertisementsNoMatch)->Unit(benchmark::kMillisecond);

// What adding an entry costs beyond the file: the dictionary prepared anew.
void BM_PrepareDictionary(benchmark::State& state) {
  const TAtcEntries entries = TWorstCase::Entries();
  for (auto _ : state) {
    TAtcIndex index(entries);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_PrepareDictionary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenby
