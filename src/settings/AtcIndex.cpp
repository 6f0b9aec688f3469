#include "settings/AtcIndex.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_map>

namespace quenby {

namespace {

// A gram as one number: two UTF-16 units and a third of 17 bits, so that
// the end mark lies outside every unit a text can hold.
constexpr std::uint64_t kEndMark = 0x10000;
constexpr std::uint64_t kNoGram = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Gram(std::u16string_view s, std::size_t i) {
  const std::uint64_t third = i + 2 < s.size() ? s[i + 2] : kEndMark;
  return (std::uint64_t{s[i]} << 33) | (std::uint64_t{s[i + 1]} << 17) | third;
}

std::vector<std::uint64_t> GramsOf(std::u16string_view s) {
  std::vector<std::uint64_t> grams;
  if (s.size() < 2) return grams;
  grams.reserve(s.size() - 1);
  for (std::size_t i = 0; i + 1 < s.size(); ++i) grams.push_back(Gram(s, i));
  return grams;
}

std::int32_t RoundedPercent(std::size_t matched, std::size_t grams) {
  const std::size_t scaled = 100 * matched;
  std::size_t percent = scaled / grams;
  const std::size_t twice = 2 * (scaled % grams);
  if (twice > grams || (twice == grams && percent % 2 == 1)) ++percent;
  return static_cast<std::int32_t>(percent);
}

bool IsAscii(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

// Open addressing over 2^bits slots of grams, kNoGram marking a free one:
// the slot holding gram, or the free slot where it would go.
std::size_t ProbeSlot(const std::vector<std::uint64_t>& slots, int bits, std::uint64_t gram) {
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = (gram * 0x9E3779B97F4A7C15ULL) >> (64 - bits);
  while (slots[slot] != gram && slots[slot] != kNoGram) slot = (slot + 1) & mask;
  return slot;
}

// A gram's place in an entry's list: the entry and how often it holds the
// gram.
struct TPosting {
  std::uint32_t Entry;
  std::uint32_t Count;
};

// Grams to their postings: open addressing over the distinct grams, a power
// of two slots, a gram numbered n having Postings_[Start_[n] .. Start_[n + 1]).
class TGramTable {
 public:
  // keys sorted by gram.
  void Build(const std::vector<std::pair<std::uint64_t, TPosting>>& keys) {
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (i == 0 || keys[i].first != keys[i - 1].first) ++distinct;
    Bits_ = 1;
    while ((std::size_t{1} << Bits_) < 2 * distinct) ++Bits_;
    Grams_.assign(std::size_t{1} << Bits_, kNoGram);
    Numbers_.assign(Grams_.size(), 0);
    Postings_.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i == 0 || keys[i].first != keys[i - 1].first) {
        const std::size_t slot = SlotOf(keys[i].first);
        Grams_[slot] = keys[i].first;
        Numbers_[slot] = static_cast<std::uint32_t>(Start_.size());
        Start_.push_back(static_cast<std::uint32_t>(Postings_.size()));
      }
      Postings_.push_back(keys[i].second);
    }
    Start_.push_back(static_cast<std::uint32_t>(Postings_.size()));
  }
  bool Empty() const { return Postings_.empty(); }
  std::span<const TPosting> Find(std::uint64_t gram) const {
    const std::size_t slot = SlotOf(gram);
    if (Grams_[slot] == kNoGram) return {};
    const std::uint32_t n = Numbers_[slot];
    return {Postings_.data() + Start_[n], Postings_.data() + Start_[n + 1]};
  }

 private:
  std::size_t SlotOf(std::uint64_t gram) const { return ProbeSlot(Grams_, Bits_, gram); }

  int Bits_ = 1;
  std::vector<std::uint64_t> Grams_ = std::vector<std::uint64_t>(2, kNoGram);
  std::vector<std::uint32_t> Numbers_ = std::vector<std::uint32_t>(2, 0);
  std::vector<std::uint32_t> Start_;
  std::vector<TPosting> Postings_;
};

}  // namespace

std::u16string_view AtcTrimmed(std::u16string_view line) {
  while (!line.empty() && line.front() <= u' ') line.remove_prefix(1);
  while (!line.empty() && line.back() <= u' ') line.remove_suffix(1);
  return line;
}

std::u16string AtcNormalized(std::u16string_view line) {
  line = AtcTrimmed(line);
  if (IsAscii(line)) {
    std::u16string upper(line);
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
  }
  icu::UnicodeString text(line.data(), static_cast<int32_t>(line.size()));
  text.toUpper(icu::Locale::getRoot());
  return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

std::int32_t AtcSimilarity(std::u16string_view entry, std::u16string_view line) {
  const std::vector<std::uint64_t> entryGrams = GramsOf(entry);
  if (entryGrams.empty() || line.empty()) return 0;
  std::vector<std::uint64_t> lineGrams = GramsOf(line);
  std::sort(lineGrams.begin(), lineGrams.end());
  const std::size_t matched = std::count_if(entryGrams.begin(), entryGrams.end(), [&](auto gram) {
    return std::binary_search(lineGrams.begin(), lineGrams.end(), gram);
  });
  return RoundedPercent(matched, entryGrams.size());
}

// What an entry needs at one level, and the filter that picks the entries
// worth checking. An entry that reaches the level misses at most k of its
// gram positions, so of any grams of it covering k + 2 positions, the line
// holds some covering at least 2: its rarest grams are indexed so, and only
// entries whose indexed grams found in the line come to that are checked.
class TAtcIndex::TLevelFilter {
 public:
  static constexpr std::size_t kHits = 2;

  TLevelFilter(const TAtcIndex& index, std::int32_t level)
      : Need(index.GramCounts_.size()), Enough(index.GramCounts_.size()) {
    std::vector<std::pair<std::uint64_t, TPosting>> keys;
    for (std::uint32_t e = 0; e < Need.size(); ++e) {
      const std::size_t grams = index.GramCounts_[e];
      if (grams == 0) continue;
      std::size_t need = 0;
      while (need <= grams && RoundedPercent(need, grams) < level) ++need;
      Need[e] = static_cast<std::uint32_t>(need);
      if (need > grams) continue;  // beyond reach
      if (need == 0) {
        AnyLine = true;
        continue;
      }
      const std::size_t spare = grams - need;
      std::size_t covered = 0;
      for (std::uint32_t g = index.GramStart_[e];
           g < index.GramStart_[e + 1] && covered < spare + kHits; ++g) {
        keys.push_back({index.EntryGrams_[g].Gram, {e, index.EntryGrams_[g].Count}});
        covered += index.EntryGrams_[g].Count;
      }
      Enough[e] = static_cast<std::uint32_t>(covered - spare);
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Table.Build(keys);
  }

  std::vector<std::uint32_t> Need;    // per entry; above its gram count when out of reach
  std::vector<std::uint32_t> Enough;  // per entry: indexed positions a line must hold
  bool AnyLine = false;               // an entry reaches the level with no gram shared
  TGramTable Table;                   // gram to the entries it is indexed for
};

// What one thread needs while it matches a line: the line's grams as a set
// (open addressing, at most half full), and per entry the indexed positions
// the line holds, valid while Seen holds the line's number.
class TAtcIndex::TLineGrams {
 public:
  void Prepare(std::u16string_view line, std::size_t entries) {
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * line.size()) ++bits;
    Bits_ = bits;
    Grams_.assign(std::size_t{1} << bits, kNoGram);
    Distinct.clear();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const std::uint64_t gram = Gram(line, i);
      std::uint64_t& slot = Grams_[SlotOf(gram)];
      if (slot == kNoGram) {
        slot = gram;
        Distinct.push_back(gram);
      }
    }
    if (Seen.size() < entries) {
      Seen.resize(entries);
      Hits.resize(entries);
    }
    if (++Line == 0) {  // wrapped: old marks could equal new lines
      std::fill(Seen.begin(), Seen.end(), 0);
      Line = 1;
    }
  }
  bool Holds(std::uint64_t gram) const { return Grams_[SlotOf(gram)] == gram; }
  // Adds count positions for entry; true when they have just become enough.
  bool Hit(std::uint32_t entry, std::uint32_t count, std::uint32_t enough) {
    if (Seen[entry] != Line) {
      Seen[entry] = Line;
      Hits[entry] = 0;
    }
    const std::uint32_t before = Hits[entry];
    Hits[entry] += count;
    return before < enough && Hits[entry] >= enough;
  }

  std::vector<std::uint64_t> Distinct;  // the line's grams, each once

 private:
  std::size_t SlotOf(std::uint64_t gram) const { return ProbeSlot(Grams_, Bits_, gram); }

  std::vector<std::uint64_t> Grams_;
  int Bits_ = 4;
  std::vector<std::uint32_t> Seen, Hits;
  std::uint32_t Line = 0;
};

TAtcIndex::TAtcIndex() = default;
TAtcIndex::~TAtcIndex() = default;

TAtcIndex::TAtcIndex(TAtcEntries entries) : Entries_(std::move(entries)) {
  Exact_.reserve(Entries_.size());
  for (const std::u16string& entry : Entries_) Exact_.insert(entry);

  // Each entry's distinct grams with their counts, and in how many entries
  // each gram occurs.
  std::vector<std::vector<TEntryGram>> distinct(Entries_.size());
  std::unordered_map<std::uint64_t, std::uint32_t> entriesWith;
  GramCounts_.assign(Entries_.size(), 0);
  for (std::size_t e = 0; e < Entries_.size(); ++e) {
    if (Entries_[e].size() <= kAtcShortLength) continue;
    std::vector<std::uint64_t> grams = GramsOf(Entries_[e]);
    GramCounts_[e] = static_cast<std::uint32_t>(grams.size());
    std::sort(grams.begin(), grams.end());
    for (auto run = grams.begin(); run != grams.end();) {
      const auto end = std::upper_bound(run, grams.end(), *run);
      distinct[e].push_back({*run, static_cast<std::uint32_t>(end - run)});
      ++entriesWith[*run];
      run = end;
    }
  }
  GramStart_.reserve(Entries_.size() + 1);
  for (std::vector<TEntryGram>& grams : distinct) {
    std::stable_sort(grams.begin(), grams.end(), [&](const TEntryGram& a, const TEntryGram& b) {
      return entriesWith[a.Gram] < entriesWith[b.Gram];
    });
    GramStart_.push_back(static_cast<std::uint32_t>(EntryGrams_.size()));
    EntryGrams_.insert(EntryGrams_.end(), grams.begin(), grams.end());
  }
  GramStart_.push_back(static_cast<std::uint32_t>(EntryGrams_.size()));
}

const TAtcIndex::TLevelFilter& TAtcIndex::FilterFor(std::int32_t level) const {
  const std::size_t slot = static_cast<std::size_t>(std::clamp(level, 0, 101));
  // Below 0 every entry matches as at 0; above 100 none, as at 101.
  if (const TLevelFilter* filter = Filters_[slot].load(std::memory_order_acquire)) return *filter;
  const std::lock_guard lock(FilterMutex_);
  if (const TLevelFilter* filter = Filters_[slot].load(std::memory_order_relaxed)) return *filter;
  OwnedFilters_.push_back(
      std::make_unique<const TLevelFilter>(*this, static_cast<std::int32_t>(slot)));
  Filters_[slot].store(OwnedFilters_.back().get(), std::memory_order_release);
  return *OwnedFilters_.back();
}

// Rarest grams first, so that an entry that falls short is given up early.
bool TAtcIndex::Reaches(std::uint32_t entry, std::size_t need, const TLineGrams& line) const {
  const std::size_t spare = GramCounts_[entry] - need;
  std::size_t missed = 0;
  for (std::uint32_t g = GramStart_[entry]; g < GramStart_[entry + 1]; ++g)
    if (!line.Holds(EntryGrams_[g].Gram) && (missed += EntryGrams_[g].Count) > spare) return false;
  return true;
}

bool TAtcIndex::HasSimilarEntry(std::u16string_view line, std::int32_t level) const {
  const TLevelFilter& filter = FilterFor(level);
  if (filter.AnyLine) return true;
  if (filter.Table.Empty() || line.size() < 2) return false;
  thread_local TLineGrams scratch;
  scratch.Prepare(line, Entries_.size());
  for (const std::uint64_t gram : scratch.Distinct)
    for (const TPosting& posting : filter.Table.Find(gram))
      if (scratch.Hit(posting.Entry, posting.Count, filter.Enough[posting.Entry]) &&
          Reaches(posting.Entry, filter.Need[posting.Entry], scratch))
        return true;
  return false;
}

}  // namespace quenby
