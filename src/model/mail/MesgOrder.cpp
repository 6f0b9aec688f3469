#include "model/mail/MesgOrder.h"

#include <algorithm>
#include <array>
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

std::string_view NameOf(const TMesgItem& item, TMailColumnType type) {
  return type == mcFromRealName ? item.FromRealName() : item.ToRealName();
}

std::string_view AddressOf(const TMesgItem& item, TMailColumnType type) {
  return type == mcFromEmail ? item.FromEMail() : item.ToEmail();
}

// One item as the sort sees it. Prefix, when Prefixed, is the head of the
// first field's key (KeyHead): two different heads decide without reading
// further.
// Subject: the item's subject key when the first field is the subject.
// Index, the item's place before the sort, keeps equal items in their order.
struct TSortEntry {
  std::array<std::uint64_t, 2> Prefix;
  double DateSent;
  const TMesgItem* Item;
  const TSubjectKey* Subject;
  std::uint32_t Index;
  bool Prefixed;
};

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

void TMesgOrder::Sort(std::vector<TObject*>& items) const {
  const std::size_t n = items.size();
  if (n < 2) return;
  // Names compare by the user's collation: their collation keys are made
  // once here instead of collating twice per comparison.
  std::vector<std::vector<std::string>> nameKeys(Columns_.size());
  for (std::size_t c = 0; c < Columns_.size(); ++c)
    if (IsNameColumn(Columns_[c])) nameKeys[c].resize(n);
  std::vector<TSortEntry> entries(n);
  const TMailColumnType first = Columns_.empty() ? mcDateSent : Columns_.front();
  InHalves(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const auto& item = static_cast<const TMesgItem&>(*items[i]);
      for (std::size_t c = 0; c < Columns_.size(); ++c)
        if (IsNameColumn(Columns_[c]))
          nameKeys[c][i] = CollationKey(Utf8ToWide(NameOf(item, Columns_[c])));
      TSortEntry& entry = entries[i];
      entry = {{}, item.DateSent, &item, nullptr, static_cast<std::uint32_t>(i), false};
      if (first == mcSubject) {
        // An empty subject compares by its whole key, which the prefix of
        // the rest does not stand for.
        entry.Subject = item.SubjectKey();
        entry.Prefixed = entry.Subject && !entry.Subject->Empty;
        if (entry.Prefixed) entry.Prefix = entry.Subject->RestHead;
      } else if (IsNameColumn(first)) {
        entry.Prefix = KeyHead(nameKeys[0][i]);
        entry.Prefixed = true;
      } else if (IsAddressColumn(first)) {
        entry.Prefix = KeyHead(AddressOf(item, first), true);
        entry.Prefixed = true;
      }
    }
  });

  const auto compareFields = [&](const TSortEntry& a, const TSortEntry& b) {
    for (std::size_t c = 0; c < Columns_.size(); ++c) {
      const int r = c == 0 && a.Subject && b.Subject ? CompareSubjectKeys(*a.Subject, *b.Subject)
                    : IsNameColumn(Columns_[c])
                        ? ThreeWay(nameKeys[c][a.Index].compare(nameKeys[c][b.Index]), 0)
                        : CompareByField(*a.Item, *b.Item, Columns_[c]);
      if (r != 0) return r;
    }
    return ThreeWay(a.DateSent, b.DateSent);
  };
  const auto less = [&](const TSortEntry& a, const TSortEntry& b) {
    if (a.Prefixed && b.Prefixed && a.Prefix != b.Prefix) return (a.Prefix < b.Prefix) != Invert_;
    if (const int r = compareFields(a, b); r != 0) return Invert_ ? r > 0 : r < 0;
    return a.Index < b.Index;
  };
  // With the index as the last key no two entries are equal, so the order
  // is the stable one whichever way it is reached.
  InHalves(n, [&](std::size_t begin, std::size_t end) {
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
              entries.begin() + static_cast<std::ptrdiff_t>(end), less);
  });
  if (n >= kTwoThreadsFrom)
    std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n / 2),
                       entries.end(), less);
  std::vector<TObject*> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = items[entries[i].Index];
  items.swap(sorted);
}

}  // namespace quenby
