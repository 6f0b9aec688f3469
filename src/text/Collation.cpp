#include "text/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "text/AsciiContractions.h"

namespace quenby {

namespace {

struct TCloseCollator {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct TThreadCollation {
  std::unique_ptr<UCollator, TCloseCollator> Collator;  // nil: ICU has none for the locale
  std::string Locale;                                   // the default when it was opened
};

// Opened once per thread.
const TThreadCollation& ThreadCollation() {
  thread_local const TThreadCollation collation = [] {
    TThreadCollation opened{nullptr, uloc_getDefault()};
    UErrorCode status = U_ZERO_ERROR;
    opened.Collator.reset(ucol_open(nullptr, &status));
    if (U_FAILURE(status)) opened.Collator.reset();
    return opened;
  }();
  return collation;
}

UCollator* ThreadCollator() {
  return ThreadCollation().Collator.get();
}

template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : a == b ? 0 : 1;
}

int FromResult(UCollationResult result) {
  return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

std::string IcuKey(UCollator* collator, std::u16string_view text) {
  std::string key(text.size() * 2 + 16, '\0');
  for (;;) {
    const int32_t length =
        ucol_getSortKey(collator, text.data(), static_cast<int32_t>(text.size()),
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // The length counts the terminating zero, which the key does not keep.
    if (length <= static_cast<int32_t>(key.size())) {
      key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
      return key;
    }
    key.resize(static_cast<std::size_t>(length));
  }
}

// Most keys are of ASCII texts (subjects, names), and for most collations
// such a key is each character's primary weight in turn, then the other
// levels, which for characters of common weights depend only on how many
// there are. Those pieces are cut from the collator's own keys once per
// thread, and kept only if they rebuild its key of every such character
// and of every pair of them (which shows any context a weight depends on),
// so that a rebuilt key is byte for byte the collator's.
class TAsciiKeys {
 public:
  // Longer texts go to the collator.
  static constexpr std::size_t kMaxLength = 256;

  explicit TAsciiKeys(UCollator* collator) {
    if (JoinsAsciiCharacters(collator)) return;
    constexpr char16_t kProbe = u'a';
    const std::string one = IcuKey(collator, std::u16string(1, kProbe));
    const std::size_t cut = one.find('\x01');
    if (cut == 0 || cut == std::string::npos) return;
    const std::string_view probe = std::string_view(one).substr(0, cut);
    std::vector<std::string> levels;  // by length, from the empty text's key
    std::string primaries;
    for (std::size_t n = 0; n <= kMaxLength; ++n, primaries += probe) {
      const std::string key = IcuKey(collator, std::u16string(n, kProbe));
      if (key.compare(0, primaries.size(), primaries) != 0) return;
      levels.push_back(key.substr(primaries.size()));
    }
    for (char16_t c = 1; c < 128; ++c) {
      const std::string key = IcuKey(collator, std::u16string(1, c));
      const std::size_t at = key.find('\x01');
      if (at != 0 && at <= kMaxPrimary && key.compare(at, std::string::npos, levels[1]) == 0) {
        std::memcpy(Primaries_[c].Bytes.data(), key.data(), at);
        Primaries_[c].Size = static_cast<std::uint8_t>(at);
      }
    }
    Levels_ = std::move(levels);
    std::u16string pair(2, u'\0');
    for (char16_t c = 1; c < 128; ++c)
      for (char16_t d = 1; d < 128; ++d) {
        if (!Primaries_[c].Size || !Primaries_[d].Size) continue;
        pair[0] = c;
        pair[1] = d;
        if (Rebuild(pair) != IcuKey(collator, pair)) {
          Levels_.clear();
          return;
        }
      }
    RankPrimaries();
  }

  // The collator's key of text, when the pieces rebuild it.
  std::optional<std::string> Key(std::u16string_view text) const {
    if (!Rebuilds(text)) return std::nullopt;
    return Rebuild(text);
  }

  // CollationHead, for a text whose key the pieces rebuild.
  std::optional<TCollationHead> Head(std::u16string_view text) const {
    if (!Ranked_ || !Rebuilds(text)) return std::nullopt;
    TCollationHead head;
    for (std::size_t i = 0; i < 16; ++i) {
      head.Ranks[i / 8] = head.Ranks[i / 8] << 8 | (i < text.size() ? Ranks_[text[i]] : 0);
      if (i < text.size()) head.KeyBytes += Primaries_[text[i]].Size;
    }
    return head;
  }

 private:
  bool Rebuilds(std::u16string_view text) const {
    if (Levels_.empty() || text.size() > kMaxLength) return false;
    for (const char16_t c : text)
      if (c >= 128 || !Primaries_[c].Size) return false;
    return true;
  }

  // Two keys rebuilt from primaries first differ where their primaries
  // first differ, and there order as those do, when no primary is a
  // proper prefix of another and each begins above the levels' first byte
  // (a text that runs out first is the smaller). Then each primary's rank
  // among them stands for its bytes.
  void RankPrimaries() {
    std::vector<std::string_view> sorted;
    for (const TPrimary& primary : Primaries_)
      if (primary.Size) sorted.push_back(primary.View());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i].starts_with(sorted[i - 1])) return;
    for (const std::string& levels : Levels_)
      if (!levels.empty() && !sorted.empty() &&
          static_cast<unsigned char>(sorted.front()[0]) <= static_cast<unsigned char>(levels[0]))
        return;
    for (char16_t c = 1; c < 128; ++c)
      if (Primaries_[c].Size)
        Ranks_[c] = static_cast<std::uint8_t>(
            1 + (std::lower_bound(sorted.begin(), sorted.end(), Primaries_[c].View()) -
                 sorted.begin()));
    Ranked_ = true;
  }

  // Each primary is written as its eight bytes, a fixed-size copy, and the
  // next one overwrites what lies beyond its length.
  std::string Rebuild(std::u16string_view text) const {
    const std::string& levels = Levels_[text.size()];
    std::size_t size = levels.size();
    for (const char16_t c : text) size += Primaries_[c].Size;
    std::string key(size + kMaxPrimary, '\0');
    char* out = key.data();
    for (const char16_t c : text) {
      std::memcpy(out, Primaries_[c].Bytes.data(), kMaxPrimary);
      out += Primaries_[c].Size;
    }
    std::memcpy(out, levels.data(), levels.size());
    key.resize(size);
    return key;
  }

  // A longer primary leaves its character to the collator.
  static constexpr std::size_t kMaxPrimary = 8;
  // A character's primary weight, zero-padded to the fixed-size copy.
  struct TPrimary {
    std::array<char, kMaxPrimary> Bytes{};
    std::uint8_t Size = 0;  // 0: not rebuilt
    std::string_view View() const { return {Bytes.data(), Size}; }
  };
  std::array<TPrimary, 128> Primaries_;
  std::vector<std::string> Levels_;        // by length; empty: nothing is rebuilt
  std::array<std::uint8_t, 128> Ranks_{};  // by character, from 1
  bool Ranked_ = false;
};

// Made once per locale, for the threads whose collators are of it: making
// the pieces takes thousands of the collator's keys, and sorts start
// threads of their own. Kept to the end of the process.
const TAsciiKeys* ThreadAsciiKeys() {
  thread_local const TAsciiKeys* keys = [] {
    static std::mutex mutex;
    static auto* byLocale = new std::map<std::string, std::unique_ptr<const TAsciiKeys>>;
    const TThreadCollation& collation = ThreadCollation();
    const std::lock_guard lock(mutex);
    auto& made = (*byLocale)[collation.Locale];
    if (!made) made = std::make_unique<const TAsciiKeys>(collation.Collator.get());
    return made.get();
  }();
  return keys;
}

}  // namespace

int CollateWide(std::u16string_view a, std::u16string_view b) {
  UCollator* collator = ThreadCollator();
  if (!collator) return Sign(a, b);
  return FromResult(ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                 static_cast<int32_t>(b.size())));
}

int CollateUtf8(std::string_view a, std::string_view b) {
  UCollator* collator = ThreadCollator();
  if (!collator) return Sign(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  // Ill-formed UTF-8 is compared with U+FFFD by ICU; a failure here is
  // only a missing collator's, answered by the bytes.
  return U_FAILURE(status) ? Sign(a, b) : FromResult(result);
}

std::string CollationKey(std::u16string_view text) {
  UCollator* collator = ThreadCollator();
  if (!collator) {
    // Big-endian code units keep the code units' order as bytes.
    std::string key;
    key.reserve(text.size() * 2);
    for (const char16_t c : text) {
      key.push_back(static_cast<char>(c >> 8));
      key.push_back(static_cast<char>(c & 0xFF));
    }
    return key;
  }
  if (auto key = ThreadAsciiKeys()->Key(text)) return std::move(*key);
  return IcuKey(collator, text);
}

std::optional<TCollationHead> CollationHead(std::u16string_view text) {
  if (!ThreadCollator()) return std::nullopt;
  return ThreadAsciiKeys()->Head(text);
}

}  // namespace quenby
