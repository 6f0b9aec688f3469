#pragma once
// The order of a message list as one comparison of two items that needs
// neither a lock (the caller holds the list's) nor a virtual call, and the
// stable sort over the items' keys read once into flat arrays.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/SyncList.h"
#include "model/mail/MailColumns.h"
#include "model/mail/SharedSubjectKey.h"
#include "text/Subjects.h"

namespace quenby {

class TMesgItem;

// How a collection orders its items. Set on the main thread, or before a
// load, and followed by Resort.
struct TMesgSortOrder {
  TMessageSort MessageSort = msSubject;
  bool InvertSort = false;
  std::vector<TMailColumnType> Columns;  // for msColumns, in display order
};

// Runs work(begin, end) over 0..n, for a large n in two halves, the first
// on a thread of its own. Whatever either half raises is raised here.
void InHalves(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work);

// Raised by a sort whose cancel flag was set.
class ESortCancelled : public std::runtime_error {
 public:
  ESortCancelled() : std::runtime_error("sort cancelled") {}
};

class TMesgSortKeys;

// Sixteen bytes of the first field an order compares, as two numbers; for
// a subject that is there, also the tail of its key and a part of its whole
// key's hash, which tell apart most subjects that share their first words.
struct TSortHead {
  std::array<std::uint64_t, 2> Head{};
  std::uint64_t Tail = 0;   // RestTail
  std::uint32_t Whole = 0;  // the low bits of WholeHash
  bool Tailed = false;
};
// The sign of two items' order when their heads decide it, else 0.
inline int CompareHeads(const TSortHead& a, const TSortHead& b) {
  if (HeadsDecide(a.Head, b.Head)) return a.Head < b.Head ? -1 : 1;
  // Whole keys that differ make CompareSubjectKeys compare the rests.
  if (a.Tailed && b.Tailed && a.Tail != b.Tail && a.Whole != b.Whole && a.Head == b.Head)
    return a.Tail < b.Tail ? -1 : 1;
  return 0;
}
// The head of a subject's key that is there.
TSortHead SubjectHead(const TSharedSubjectKey& key);

class TMesgOrder {
 public:
  TMesgOrder() : TMesgOrder(TMesgSortOrder{}) {}
  explicit TMesgOrder(const TMesgSortOrder& order);

  // By the sort mode's fields; ties by DateSent; InvertSort reverses both.
  int Compare(const TMesgItem& a, const TMesgItem& b) const;
  // Whether the order compares subjects, which is when items need their
  // subject keys.
  bool UsesSubject() const { return UsesSubject_; }
  bool Inverted() const { return Invert_; }
  // The head of item's first compared field: items whose heads differ
  // order as their heads do (the other way round when inverted), so that a
  // search reads items only on equal heads. None for a name (its collation
  // key is not kept), a subject without its key, or a date that is no
  // number.
  std::optional<TSortHead> Head(const TMesgItem& item) const;
  const std::vector<TMailColumnType>& Columns() const { return Columns_; }
  bool operator==(const TMesgOrder&) const = default;

  // Stable, by Compare. Every element is a TMesgItem; their subject keys are
  // made when UsesSubject. A large list is sorted on two threads.
  void Sort(std::vector<TObject*>& items) const;
  // The places of keys' items in this order, stable, reading no item: the
  // first is the index of the item that comes first. Raises ESortCancelled
  // once cancelled (if given) turns true.
  std::vector<std::uint32_t> Sort(const TMesgSortKeys& keys,
                                  const std::atomic<bool>* cancelled = nullptr) const;

 private:
  std::vector<TMailColumnType> Columns_;  // before the DateSent tie-break
  bool Invert_ = false;
  bool UsesSubject_ = false;
};

// The fields an order compares, read from the items once, so that sorting
// them touches no item: a sort can run while other threads change the list.
class TMesgSortKeys {
 public:
  // For n items. The items' subject keys are shared, not copied: the sort
  // may outlive the lock it read them under.
  TMesgSortKeys(const TMesgOrder& order, std::size_t n);

  std::size_t Size() const { return Entries_.size(); }
  // Copies item i's fields; the caller holds the list's read lock.
  void Read(std::size_t i, const TMesgItem& item);
  // The collation and subject keys of what Read copied, off any lock; on
  // two threads for many. Raises ESortCancelled once cancelled turns true.
  void Make(const std::atomic<bool>* cancelled = nullptr);
  // Whether the order compares subjects, whose keys Read may leave to make.
  bool MakesSubjects() const { return UsesSubject_; }
  // Makes the subject keys Read left to make of items begin..end, ahead of
  // Make, which then skips them; off any lock. Other threads may meanwhile
  // make other items' keys, and Read items not yet read.
  void MakeSubjects(std::size_t begin, std::size_t end);
  // The subject key of item i; after Make.
  const TSharedSubjectKey& Subject(std::size_t i) const { return Subjects_[i]; }
  // Whether Make made item i's subject key because its own was missing or
  // stale: the list may keep it.
  bool MadeSubject(std::size_t i) const { return UsesSubject_ && Made_[i]; }
  // The subject a made key was made from.
  std::string_view SubjectText(std::size_t i) const { return SubjectTexts_[i]; }

 private:
  friend class TMesgOrder;
  // One item as the sort sees it. Prefix, when Prefixed, is the head of the
  // first field's key, or its rank for a text: where heads decide
  // (CompareHeads), nothing further is read. Index, the item's place before
  // the sort, keeps equal items in their order.
  struct TEntry {
    TSortHead Prefix;
    double DateSent = 0;
    std::uint32_t Index = 0;
    bool Prefixed = false;
  };
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // A compared field: texts (names, addresses in small ASCII letters) or
  // numbers; subjects live apart. Names and addresses repeat all over a
  // list: each distinct one is keyed once, and the sort compares ranks.
  struct TField {
    TMailColumnType Type;
    // Each distinct text read, with its number; Make frees them.
    std::unordered_map<std::string, std::uint32_t, TTextHash, std::equal_to<>> Distinct;
    // By item: the number of its text, which Make turns into the rank of
    // the text's key among the field's (equal keys, one rank).
    std::vector<std::uint32_t> Ranks;
    std::vector<double> Numbers;
  };
  // Keys the field's distinct texts and turns its items' numbers into
  // the ranks of their keys.
  static void RankTexts(TField& field, const std::atomic<bool>* cancelled);

  std::vector<TEntry> Entries_;
  std::vector<TField> Fields_;  // Columns_ of the order, in its order
  // The leading fields that two equal prefixes show to be equal: the
  // texts whose ranks they hold; none for a subject's or a number's.
  std::size_t HeadFields_ = 0;
  std::string Scratch_;  // an address in small letters, for Read
  bool UsesSubject_;
  std::vector<TSharedSubjectKey> Subjects_;     // by item
  std::vector<std::string_view> SubjectTexts_;  // subjects whose key Make makes
  std::vector<std::uint8_t> Made_;              // by item: a key from SubjectTexts_
  // The bytes of SubjectTexts_, copied into large blocks: a million
  // strings of their own would cost as many allocations under the lock.
  std::vector<std::unique_ptr<char[]>> SubjectBlocks_;
  char* SubjectAt_ = nullptr;  // the free rest of the last block
  std::size_t SubjectLeft_ = 0;
};

}  // namespace quenby
