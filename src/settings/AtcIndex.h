#pragma once
// The advertisement dictionary prepared for matching: its entries, a set
// for the exact comparison and every entry's trigrams, so that a body line
// is compared with all entries at once instead of entry by entry.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quenby {

using TAtcEntries = std::vector<std::u16string>;

// line without the blanks and controls (up to and including the space) at
// both ends.
std::u16string_view AtcTrimmed(std::u16string_view line);
// A line as the dictionary keeps and compares it: AtcTrimmed, upper-cased.
std::u16string AtcNormalized(std::u16string_view line);

// The share of entry's trigrams found among line's, in percent rounded to
// the nearest (halves to even); 0 when either is empty or the entry is
// shorter than 2 characters. A string of length L has L - 1 grams: the
// three-character windows from each position, the last one holding the
// last two characters and an end mark, which matches only another string's
// last window ending in the same two characters. Both are compared as
// given (normalise them first).
std::int32_t AtcSimilarity(std::u16string_view entry, std::u16string_view line);

// Entries of at most this many characters take no part in the similarity
// pass: their two or three grams are found at the end of many ordinary
// lines (the entry "OK" is 100% similar to every line ending in "OK"), as
// lines of that length take no part in either pass.
inline constexpr std::size_t kAtcShortLength = 3;

class TAtcIndex {
 public:
  TAtcIndex();
  // entries as AtcNormalized made them.
  explicit TAtcIndex(TAtcEntries entries);
  ~TAtcIndex();
  // The exact set holds views of the entries: a copy would point into the
  // original.
  TAtcIndex(const TAtcIndex&) = delete;
  TAtcIndex& operator=(const TAtcIndex&) = delete;

  const TAtcEntries& Entries() const { return Entries_; }
  bool HasEntry(std::u16string_view line) const { return Exact_.contains(line); }
  // Whether an entry longer than kAtcShortLength has AtcSimilarity with
  // line of at least level. Safe to call from several threads at once.
  bool HasSimilarEntry(std::u16string_view line, std::int32_t level) const;

 private:
  // A distinct gram of an entry and how often the entry holds it.
  struct TEntryGram {
    std::uint64_t Gram;
    std::uint32_t Count;
  };
  class TLevelFilter;
  class TLineGrams;
  const TLevelFilter& FilterFor(std::int32_t level) const;
  bool Reaches(std::uint32_t entry, std::size_t need, const TLineGrams& line) const;

  TAtcEntries Entries_;
  std::unordered_set<std::u16string_view> Exact_;  // views of Entries_
  // Per entry: its number of grams (0: it takes no part), and its distinct grams,
  // rarest among the entries first, at EntryGrams_[GramStart_[e] ..
  // GramStart_[e + 1]).
  std::vector<std::uint32_t> GramCounts_;
  std::vector<std::uint32_t> GramStart_;
  std::vector<TEntryGram> EntryGrams_;
  // Made on first use for each level, then kept as long as the index.
  mutable std::mutex FilterMutex_;
  mutable std::array<std::atomic<const TLevelFilter*>, 102> Filters_{};
  mutable std::vector<std::unique_ptr<const TLevelFilter>> OwnedFilters_;
};

}  // namespace quenby
