#include "model/mail/MesgOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "model/mail/MesgItems.h"
#include "text/CharsetConvert.h"
#include "text/Collation.h"
#include "text/Subjects.h"

namespace quenby {
namespace {

// Below this many items a second thread costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 15;

// Items made between two checks of a cancel flag.
constexpr std::size_t kChunk = 1024;

// The size of a block of the subjects a sort keys.
constexpr std::size_t kSubjectBlock = std::size_t{1} << 20;

template <class T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

bool IsNameColumn(TMailColumnType type) {
  return type == mcFromRealName || type == mcToRealName;
}

bool IsAddressColumn(TMailColumnType type) {
  return type == mcFromEmail || type == mcToEmail;
}

bool IsTextColumn(TMailColumnType type) {
  return IsNameColumn(type) || IsAddressColumn(type);
}

// The field's value where it orders as CompareByField does, for the
// columns that are neither texts nor the subject.
double NumberOf(const TMesgItem& item, TMailColumnType type) {
  const auto has = [&](TMesgFlags flag) { return (item.Flags & flag) != 0 ? 1.0 : 0.0; };
  switch (type) {
    case mcDateSent: return item.DateSent;
    case mcDateReceived: return item.DateReceived;
    case mcSize: return static_cast<double>(item.Size);
    case mcPriority: return -static_cast<double>(item.Priority);
    case mcAttachment: return has(mfAttachment);
    case mcSeen: return -has(mfSeen);
    case mcDraft: return has(mfDraft);
    case mcAnswered: return -has(mfAnswered);
    case mcFlagged: return has(mfFlagged);
    default: return 0;
  }
}

// The name, or the address in small ASCII letters written into scratch:
// bytes then order as CompareByField's addresses.
std::string_view TextOf(const TMesgItem& item, TMailColumnType type, std::string& scratch) {
  switch (type) {
    case mcFromRealName: return item.FromRealName();
    case mcToRealName: return item.ToRealName();
    case mcFromEmail:
    case mcToEmail: {
      scratch = type == mcFromEmail ? item.FromEMail() : item.ToEmail();
      for (char& c : scratch)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return scratch;
    }
    default: return {};
  }
}

// The ranks of the first two fields' texts (the second's 0 when it is no
// text) as a head of KeyHead's kind: heads that differ order as those
// fields do, and equal heads stand for equal fields.
std::array<std::uint64_t, 2> RankHead(std::uint32_t first, std::uint32_t second) {
  return {KeyHead({})[0] | first, second};
}

// Doubles as numbers in the same order, both zeros as one.
std::uint64_t OrderedBits(double value) {
  if (value == 0) value = 0;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return bits >> 63 ? ~bits : bits | std::uint64_t{1} << 63;
}

void CheckCancelled(const std::atomic<bool>* cancelled) {
  if (cancelled && cancelled->load(std::memory_order_relaxed)) throw ESortCancelled();
}

}  // namespace

void InHalves(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work) {
  if (n < kTwoThreadsFrom) return work(0, n);
  const std::size_t half = n / 2;
  std::exception_ptr failed;
  {
    std::jthread first;
    try {
      first = std::jthread([&] {
        try {
          work(0, half);
        } catch (...) {
          failed = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      work(0, half);  // no thread to be had: this one does both
    }
    work(half, n);
  }
  if (failed) std::rethrow_exception(failed);
}

TMesgOrder::TMesgOrder(const TMesgSortOrder& order) : Invert_(order.InvertSort) {
  switch (order.MessageSort) {
    case msColumns: Columns_ = order.Columns; break;
    case msSubject: Columns_ = {mcSubject}; break;
    case msFrom: Columns_ = {mcFromRealName, mcFromEmail}; break;
    case msTo: Columns_ = {mcToRealName, mcToEmail}; break;
    case msDateSent: break;  // the tie-break alone
    case msDateReceived: Columns_ = {mcDateReceived}; break;
  }
  UsesSubject_ = std::find(Columns_.begin(), Columns_.end(), mcSubject) != Columns_.end();
}

int TMesgOrder::Compare(const TMesgItem& a, const TMesgItem& b) const {
  int result = 0;
  for (const TMailColumnType type : Columns_)
    if ((result = CompareByField(a, b, type)) != 0) break;
  if (result == 0) result = CompareByField(a, b, mcDateSent);
  return Invert_ ? -result : result;
}

std::optional<TSortHead> TMesgOrder::Head(const TMesgItem& item) const {
  const TMailColumnType first = Columns_.empty() ? mcDateSent : Columns_.front();
  if (first == mcSubject) {
    const TSharedSubjectKey* key = item.SubjectKey();
    if (!key) return std::nullopt;
    // An empty subject orders before every other: the least head of
    // CollationHead's kind, which decides nothing against a KeyHead.
    return key->Fields().Empty ? TSortHead{} : SubjectHead(*key);
  }
  if (IsNameColumn(first)) return std::nullopt;
  if (IsAddressColumn(first))  // compared ignoring ASCII case, as TextOf gives them
    return TSortHead{KeyHead(first == mcFromEmail ? item.FromEMail() : item.ToEmail(), true)};
  const double number = NumberOf(item, first);
  if (std::isnan(number)) return std::nullopt;
  return TSortHead{{KeyHead({})[0], OrderedBits(number)}};  // of KeyHead's kind
}

TSortHead SubjectHead(const TSharedSubjectKey& key) {
  const TSubjectKeyFields& fields = key.Fields();
  return {fields.RestHead, RestTail(fields, key.Rest()),
          static_cast<std::uint32_t>(fields.WholeHash), true};
}

void TMesgOrder::Sort(std::vector<TObject*>& items) const {
  const std::size_t n = items.size();
  if (n < 2) return;
  TMesgSortKeys keys(*this, n);
  for (std::size_t i = 0; i < n; ++i) keys.Read(i, static_cast<const TMesgItem&>(*items[i]));
  keys.Make();
  std::vector<TObject*> sorted(n);
  const std::vector<std::uint32_t> places = Sort(keys);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = items[places[i]];
  items.swap(sorted);
}

std::vector<std::uint32_t> TMesgOrder::Sort(const TMesgSortKeys& keys,
                                            const std::atomic<bool>* cancelled) const {
  using TEntry = TMesgSortKeys::TEntry;
  const std::size_t n = keys.Size();
  const auto compareFields = [&](const TEntry& a, const TEntry& b, std::size_t from) {
    for (std::size_t f = from; f < keys.Fields_.size(); ++f) {
      const TMesgSortKeys::TField& field = keys.Fields_[f];
      int r;
      if (field.Type == mcSubject)
        r = CompareSubjectKeys(keys.Subject(a.Index), keys.Subject(b.Index));
      else if (IsTextColumn(field.Type))
        r = ThreeWay(field.Ranks[a.Index], field.Ranks[b.Index]);
      else
        r = ThreeWay(field.Numbers[a.Index], field.Numbers[b.Index]);
      if (r != 0) return r;
    }
    return ThreeWay(a.DateSent, b.DateSent);
  };
  const auto less = [&](const TEntry& a, const TEntry& b) {
    CheckCancelled(cancelled);
    std::size_t from = 0;  // the first field the heads leave to compare
    if (a.Prefixed && b.Prefixed) {
      if (const int r = CompareHeads(a.Prefix, b.Prefix); r != 0) return (r < 0) != Invert_;
      from = keys.HeadFields_;
    }
    if (const int r = compareFields(a, b, from); r != 0) return Invert_ ? r > 0 : r < 0;
    return a.Index < b.Index;
  };
  std::vector<TEntry> entries = keys.Entries_;
  // With the index as the last key no two entries are equal, so the order
  // is the stable one whichever way it is reached.
  InHalves(n, [&](std::size_t begin, std::size_t end) {
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
              entries.begin() + static_cast<std::ptrdiff_t>(end), less);
  });
  if (n >= kTwoThreadsFrom)
    std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n / 2),
                       entries.end(), less);
  std::vector<std::uint32_t> places(n);
  for (std::size_t i = 0; i < n; ++i) places[i] = entries[i].Index;
  return places;
}

// ---- TMesgSortKeys ----

TMesgSortKeys::TMesgSortKeys(const TMesgOrder& order, std::size_t n)
    : Entries_(n), UsesSubject_(order.UsesSubject()) {
  for (const TMailColumnType type : order.Columns()) {
    TField& field = Fields_.emplace_back(TField{type, {}, {}, {}});
    if (IsTextColumn(type))
      field.Ranks.resize(n);
    else if (type != mcSubject)
      field.Numbers.resize(n);
  }
  if (!UsesSubject_) return;
  // Sized here: another thread may make keys while Read goes on.
  Subjects_.resize(n);
  SubjectTexts_.resize(n);
  Made_.resize(n);
  SubjectFirst_ = Fields_.front().Type == mcSubject;
}

void TMesgSortKeys::SetSubject(std::size_t i, TSharedSubjectKey key) {
  Subjects_[i] = std::move(key);
  if (!SubjectFirst_) return;
  // An empty subject compares by its whole key, which the prefix of the
  // rest does not stand for.
  TEntry& entry = Entries_[i];
  entry.Prefixed = !Subjects_[i].Fields().Empty;
  if (entry.Prefixed) entry.Prefix = SubjectHead(Subjects_[i]);
}

void TMesgSortKeys::Read(std::size_t i, const TMesgItem& item) {
  TEntry& entry = Entries_[i];
  entry.DateSent = item.DateSent;
  entry.Index = static_cast<std::uint32_t>(i);
  for (TField& field : Fields_) {
    if (IsTextColumn(field.Type)) {
      const std::string_view text = TextOf(item, field.Type, Scratch_);
      auto it = field.Distinct.find(text);
      if (it == field.Distinct.end())
        it = field.Distinct.emplace(text, static_cast<std::uint32_t>(field.Distinct.size())).first;
      field.Ranks[i] = it->second;
    } else if (!field.Numbers.empty())
      field.Numbers[i] = NumberOf(item, field.Type);
  }
  if (!UsesSubject_) return;
  if (!item.SubjectKeyStale()) {
    SetSubject(i, *item.SubjectKey());
    return;
  }
  const std::string_view subject = item.Subject();
  if (subject.size() > SubjectLeft_) {
    SubjectLeft_ = std::max(kSubjectBlock, subject.size());
    SubjectAt_ = SubjectBlocks_.emplace_back(new char[SubjectLeft_]).get();
  }
  SubjectTexts_[i] = {SubjectAt_, subject.copy(SubjectAt_, subject.size())};
  SubjectAt_ += subject.size();
  SubjectLeft_ -= subject.size();
  Made_[i] = true;
}

void TMesgSortKeys::RankTexts(TField& field, const std::atomic<bool>* cancelled) {
  const std::size_t n = field.Distinct.size();
  std::vector<std::string_view> keys(n);
  for (const auto& [text, number] : field.Distinct) keys[number] = text;
  std::vector<std::string> made;  // names' collation keys
  if (IsNameColumn(field.Type)) {
    made.resize(n);
    InHalves(n, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        if ((k & 1023) == 0) CheckCancelled(cancelled);
        made[k] = CollationKey(Utf8ToWide(keys[k]));
      }
    });
    for (std::size_t k = 0; k < n; ++k) keys[k] = made[k];
  }
  std::vector<std::uint32_t> byKey(n);
  for (std::size_t k = 0; k < n; ++k) byKey[k] = static_cast<std::uint32_t>(k);
  std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
    CheckCancelled(cancelled);
    return keys[a] < keys[b];
  });
  std::vector<std::uint32_t> rank(n);
  for (std::size_t k = 0, r = 0; k < n; ++k) {
    if (k > 0 && keys[byKey[k]] != keys[byKey[k - 1]]) ++r;
    rank[byKey[k]] = static_cast<std::uint32_t>(r);
  }
  for (std::uint32_t& number : field.Ranks) number = rank[number];
  field.Distinct = {};
}

void TMesgSortKeys::MakeSubjects(std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i)
    if (MadeSubject(i) && !Subjects_[i]) SetSubject(i, TSharedSubjectKey::Of(SubjectTexts_[i]));
}

void TMesgSortKeys::Make(const std::atomic<bool>* cancelled) {
  for (TField& field : Fields_)
    if (IsTextColumn(field.Type)) RankTexts(field, cancelled);
  if (Fields_.empty()) return;
  const TField& first = Fields_.front();
  const TField* second =
      Fields_.size() > 1 && IsTextColumn(Fields_[1].Type) ? &Fields_[1] : nullptr;
  if (IsTextColumn(first.Type)) HeadFields_ = second ? 2 : 1;
  // A subject's prefix came with its key.
  if (!UsesSubject_ && !HeadFields_) return;
  InHalves(Size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; i += kChunk) {
      CheckCancelled(cancelled);
      const std::size_t chunkEnd = std::min(end, i + kChunk);
      if (UsesSubject_) MakeSubjects(i, chunkEnd);
      if (HeadFields_)
        for (std::size_t k = i; k < chunkEnd; ++k) {
          Entries_[k].Prefix.Head = RankHead(first.Ranks[k], second ? second->Ranks[k] : 0);
          Entries_[k].Prefixed = true;
        }
    }
  });
}

}  // namespace quenby
