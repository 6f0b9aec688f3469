#pragma once
// One line of a message list (TMesgItem) and the collection behind a message
// list view (TMesgItems), the base that every store derives from. Items hold
// only the header fields; the message itself stays in the store and is read
// again on demand.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "model/VirtItems.h"
#include "model/mail/HeadBlocks.h"
#include "model/mail/MailColumns.h"
#include "model/mail/MesgDrag.h"
#include "model/mail/MesgOrder.h"
#include "model/mail/PackedTexts.h"
#include "model/mail/SharedSubjectKey.h"
#include "platform/Errors.h"
#include "text/MimeMessage.h"
#include "text/Subjects.h"

namespace quenby {

class TStream;

enum TMesgFlag : std::uint8_t {
  mfAttachment = 1 << 0,
  mfAnswered = 1 << 1,
  mfFlagged = 1 << 2,
  mfDraft = 1 << 3,
  mfSeen = 1 << 4,
};
using TMesgFlags = std::uint8_t;

class TMesgItems;

class TMesgItem : public TVirtItem {
 public:
  explicit TMesgItem(TMesgItems* owner);

  // Guarded by the list's lock. Texts are UTF-8; a view lasts until the
  // item's texts are next set.
  std::string_view Subject() const { return Texts_.Get(kSubject); }
  std::string_view FromRealName() const { return Texts_.Get(kFromRealName); }
  std::string_view ToRealName() const { return Texts_.Get(kToRealName); }
  std::string_view FromEMail() const { return Texts_.Get(kFromEMail); }
  std::string_view ToEmail() const { return Texts_.Get(kToEmail); }
  std::string_view MsgId() const { return Texts_.Get(kMsgId); }  // else the "Thread-Id" header
  std::string_view References() const { return Texts_.Get(kReferences); }
  // Each setter copies all texts into a new block; FillFromMessage sets them
  // at once. A new subject drops the subject key.
  void SetSubject(std::string_view text) {
    Texts_.Set(kSubject, text);
    DropSubjectKey();
  }
  void SetFromRealName(std::string_view text) { Texts_.Set(kFromRealName, text); }
  void SetToRealName(std::string_view text) { Texts_.Set(kToRealName, text); }
  void SetFromEMail(std::string_view text) { Texts_.Set(kFromEMail, text); }
  void SetToEmail(std::string_view text) { Texts_.Set(kToEmail, text); }
  void SetMsgId(std::string_view text) { Texts_.Set(kMsgId, text); }
  void SetReferences(std::string_view text) { Texts_.Set(kReferences, text); }

  // First, so that they fill the end of the base class: a list holds
  // many items, and eight bytes move one to a smaller size class.
  std::uint8_t Priority = mpNormal;
  TMesgFlags Flags = 0;
  std::int64_t Size = 0;       // set by the store
  TDateTime DateSent = 0;      // 0 = unknown
  TDateTime DateReceived = 0;  // set by the store; 0 = unknown

  void ClearFields();
  // Takes the item's write lock for the whole fill; Size and DateReceived
  // are left to the store. attachments: whether the message has an
  // attachment, when the store read its structure (HasAttachmentPart);
  // without it a headers-only parse guesses from the top-level type.
  void FillFromMessage(const TMimeMessage& message, std::optional<bool> attachments = {});

  // The subject's sort key, made only while the list's order compares
  // subjects: by FillFromMessage and AddLoaded before the item joins the
  // list, and by the collection again for an item whose Subject changed
  // since, when the item is inserted, repositioned, merged or resorted. A
  // store that sets Subject itself calls this before AddSorted, so that the
  // key is not made under the list's write lock.
  void UpdateSubjectKey();
  // Nil until a key was made, and again once Subject changes or the list no
  // longer orders by subject.
  const TSharedSubjectKey* SubjectKey() const { return SubjectKey_ ? &SubjectKey_ : nullptr; }

  // The name, without extension, under which the message is saved or
  // dragged out; empty for a message without subject.
  virtual std::string GetFileName() const;
  // Fills message from the stored message, whole or headers only.
  virtual void LoadMessage(TMimeMessage& message, bool headersOnly) const;
  // Writes the stored message, byte for byte.
  virtual void SaveToStream(TStream& stream) const = 0;
  virtual void SaveToFile(const std::string& path) const;
  // Where the text lies in the store's file (an offset), so that a reader
  // of many texts goes through the file from start to end; 0 for a store
  // without one file (a folder of message files). Fixed once listed.
  virtual std::int64_t FilePlace() const { return 0; }
  // The write time of the message's own file; none for a message inside a
  // store file, which has no time of its own.
  virtual std::optional<std::uint64_t> FileWriteTime() const { return std::nullopt; }

  TMesgItems* MesgOwner() const;

  // Starts fetching the blocks of the texts and the subject key, for a
  // reader of many items in turn; under the list's lock.
  void PrefetchFields() const {
    Texts_.Prefetch();
    SubjectKey_.Prefetch();
  }

 private:
  friend class TMesgItems;
  friend class TMesgSortKeys;
  void SetSubjectKey(TSharedSubjectKey key) { SubjectKey_ = std::move(key); }
  // Whether the key is missing: whatever changes Subject drops it, so a key
  // there is the current subject's.
  bool SubjectKeyStale() const { return !SubjectKey_; }
  // UpdateSubjectKey for an item no list holds yet: without the lock.
  void UpdateSubjectKeyUnlisted();

  void DropSubjectKey() { SubjectKey_ = {}; }
  TSharedSubjectKey TakeSubjectKey() { return std::exchange(SubjectKey_, {}); }

  enum : std::size_t {
    kSubject,
    kFromRealName,
    kToRealName,
    kFromEMail,
    kToEmail,
    kMsgId,
    kReferences,
    kTextCount
  };
  TPackedTexts<kTextCount> Texts_;
  // Apart from the item: only lists ordered by subject have keys.
  TSharedSubjectKey SubjectKey_;
};

// Six counters: the five flags, then the items without mfSeen.
enum class TFlagCounter : int { Attachment, Answered, Flagged, Draft, Seen, Unseen, Count_ };

// Raised by the default QueryDropTarget; the drop target shows what().
class EDropRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TDropTarget {
  bool Accept = false;  // true: the dropped files are copied into Folder
  std::string Folder;
  std::function<void(TStream&)> StreamHandler;  // else: one call per message
};

class TMesgItems : public TVirtItems {
 public:
  // Inserts between two refreshes of the view's count during a load.
  static constexpr std::int32_t kInsertBatch = 129;

  // A re-sort of this many items or more that a view shows runs on a
  // worker: below it the sort takes a few milliseconds.
  static constexpr std::int32_t kBackgroundSortFrom = 20000;

  TMesgItems() = default;
  ~TMesgItems() override;

  TMesgItem* ItemAt(std::int32_t i) const;  // nil out of range

  void Clear() override;
  void Insert(std::int32_t i, TObject* p) override;
  std::int32_t Recount() override;

  // Takes the write lock: loaders compare under it. The list keeps the
  // order it is in for its merges until Resort has re-sorted it.
  void SetSortOrder(TMesgSortOrder order);
  // Whether items need subject keys: the order, or the one the list is
  // still in, compares subjects.
  bool KeysSubjects() const { return KeysSubjects_.load(std::memory_order_acquire); }
  TMesgSortOrder SortOrder() const;
  // By the sort mode; ties by DateSent; InvertSort reverses both.
  int CompareItems(const TSyncItem* a, const TSyncItem* b) const override;
  // Stable. Unless a subclass orders by a CompareItems of its own, the
  // items' keys are read once into a flat array and sorted there.
  void Sort() override;
  std::int32_t Reposition(std::int32_t i) override;
  // The item changed in place: it moves to its place only when the change
  // put it out of the order (Reposition would move it among equals); a
  // running re-sort learns of it. Its index afterwards; -1 when it is not
  // (or no longer) in this list.
  std::int32_t KeepInOrder(const TMesgItem* item);

  void ResetInsertCounter() { InsertCounter_ = 0; }
  void CountFlags(TMesgFlags flags);
  std::int32_t FlagCount(TFlagCounter counter) const {
    return FlagCounts_[static_cast<std::size_t>(counter)].load(std::memory_order_relaxed);
  }

  virtual TDropTarget QueryDropTarget();
  virtual void DeleteMessage(std::int32_t i);
  // The drag data of the given rows, in order; their texts are read by
  // RenderDragFile while the caller holds the items.
  virtual void PrepareDrag(const std::vector<std::int32_t>& rows, IMesgDragSink& sink);
  virtual void Refresh() {}
  // Sorts by the order set last. A list of kBackgroundSortFrom items or
  // more that a view shows is sorted on a worker over a snapshot of its
  // order, keys read in short slices of the read lock, while the list stays
  // in its old order and loaders go on merging into it; then the view is
  // posted WM_ITEMS_SORTED and calls ApplySorted. A newer Resort supersedes
  // a running one, whose result is dropped.
  virtual void Resort();
  // Main thread, on WM_ITEMS_SORTED: swaps in the worker's order, with the
  // items that joined the list or changed meanwhile merged in and those
  // that left it left out. False when nothing was swapped in (the sort was
  // superseded or is still running).
  bool ApplySorted();
  // Whether a re-sort runs on a worker.
  bool SortPending() const;
  // Outside a load: the view is told of the change (posted).
  virtual std::int32_t AddSorted(TMesgItem* item);
  // For loaders: the item joins the list with the next batch, merged in
  // whole. Until FlushLoaded it is neither counted nor shown.
  void AddLoaded(std::unique_ptr<TMesgItem> item);
  // At the end of a load: merges what is left and frees what merges kept.
  void FlushLoaded();
  // Merges the items into the list in one pass, counted and posted as one
  // insert batch; the list holds them from then on.
  virtual void MergeBatch(std::vector<TObject*>& batch);
  // How many loaded items make a batch for a list of count items.
  static std::int32_t LoadBatchSize(std::int32_t count);
  virtual void SuspendRefresh() {}
  virtual void ResumeRefresh();

  // The whole message as the writer produces it; either nil does nothing.
  void EncodeMessage(const TMimeMessage* message, TStream* stream) const;
  // For loaders: true when error is a stream error, which becomes the status
  // text (and LoadFailure) and a status notice; false when the loader must
  // rethrow it.
  bool HandleLoadError(std::exception_ptr error);
  // A folder monitor's job failed: reported as a load error is.
  void ReportJobError(const std::exception& error);
  // The last stream error since the list was cleared, for a report that
  // names the file and the place.
  std::optional<EStreamError> LoadFailure() const;

  // How far the running load is: bytes of a file or files of a folder;
  // Total 0 when none runs. Set by the loading thread, read by the window.
  struct TLoadProgress {
    std::int64_t Done = 0;
    std::int64_t Total = 0;
  };
  TLoadProgress LoadProgress() const {
    return {ProgressDone_.load(std::memory_order_relaxed),
            ProgressTotal_.load(std::memory_order_relaxed)};
  }
  void SetLoadProgress(std::int64_t done, std::int64_t total) {
    ProgressDone_.store(done, std::memory_order_relaxed);
    ProgressTotal_.store(total, std::memory_order_relaxed);
  }
  // Ends the progress of a load however the load ends.
  class TProgressScope {
   public:
    explicit TProgressScope(TMesgItems& items) : Items_(items) {}
    ~TProgressScope() { Items_.SetLoadProgress(0, 0); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

   private:
    TMesgItems& Items_;
  };

  // Reused by a loader for each entry; one loading thread at a time.
  TMimeMessage ScratchMessage;

 protected:
  void Notify(TObject* p, TListNotification action) override;
  // For a Notify override that does not reach this class's: notes an item
  // that joins or leaves the list while a worker sorts a snapshot of it,
  // and keeps one that leaves alive until the sort ends.
  void TrackForSort(TObject* p, TListNotification action);
  // The list's order was replaced by a sort.
  virtual void Reordered() {}

 private:
  struct TSortJob;
  // On the worker thread.
  void RunSortJob(TSortJob& job);
  // The subject keys the job made go to the items, which keeps later
  // merges by subject fast.
  void KeepSubjectKeys(const TSortJob& job, const std::vector<TObject*>& snapshot,
                       const TMesgSortKeys& keys);
  // Under the write lock: the running job, if any, is cancelled and its
  // held items released.
  void EndSortJob();
  // The order the list's items are in, which merges follow.
  const TMesgOrder& ListOrder() const { return ShownOrder_ ? *ShownOrder_ : Order_; }
  void UpdateKeysSubjects();
  // Frees every item's subject key; under the write lock.
  void DropSubjectKeys();

  void CountInserted(std::int32_t count);
  // Makes the stale subject keys of all items, on two threads for many;
  // under the write lock.
  void UpdateSubjectKeys();
  // Whether CompareItems is this class's own, found by calling it once: a
  // subclass that orders otherwise overrides it, and then its order is
  // followed comparison by comparison.
  bool OrdersByFields(const TSyncItem* item) const;
  // MergeSorted, through Order_ when OrdersByFields.
  void MergeOrdered(std::vector<TObject*>& batch);
  // Merges Loaded_ into the list; under the write lock.
  void MergeLoaded();
  // Whether Heads_ hold the heads of the list's items in order, made now
  // if need be; under the write lock.
  bool ReadyHeads(const TMesgOrder& order);
  void DropHeads();

  std::optional<EStreamError> LoadFailure_;  // under the write lock
  std::atomic<std::int64_t> ProgressDone_{0};
  std::atomic<std::int64_t> ProgressTotal_{0};
  std::int32_t InsertCounter_ = 0;                  // under the write lock
  std::vector<std::unique_ptr<TMesgItem>> Loaded_;  // under the write lock
  // While a load merges into a long list, the heads (TMesgOrder::Head) of
  // its items, in its order: a merge's search reads them, not the items,
  // which lie all over memory. Valid while HeadsAt_ is the list's Changes;
  // refused while an item has none. Under the write lock.
  THeadBlocks<TSortHead> Heads_;
  std::optional<std::uint64_t> HeadsAt_;
  bool HeadsRefused_ = false;
  TMesgSortOrder SortOrder_;  // written under the write lock
  TMesgOrder Order_;          // SortOrder_'s comparison
  // The order the list is still in, until a re-sort: under the write lock.
  std::optional<TMesgOrder> ShownOrder_;
  std::shared_ptr<TSortJob> SortJob_;     // under the write lock
  std::jthread SortThread_;               // main thread only
  std::atomic<bool> KeysSubjects_{true};  // see KeysSubjects(); read unlocked
  // Atomic: Recount rewrites them under the read lock, which two readers
  // may hold at once.
  std::array<std::atomic<std::int32_t>, static_cast<std::size_t>(TFlagCounter::Count_)>
      FlagCounts_{};
};

}  // namespace quenby
