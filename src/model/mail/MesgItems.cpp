#include "model/mail/MesgItems.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "model/FastMemoryStream.h"
#include "model/MultiReadSync.h"
#include "model/mail/SubjectKeyMaker.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Threads.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"
#include "settings/WideText.h"
#include "text/CharsetConvert.h"
#include "text/MailAddress.h"
#include "text/RusCharsets.h"

namespace quenby {
namespace {

// Set by TMesgItems::CompareItems, for OrdersByFields.
thread_local bool tOwnCompareCalled = false;

// Items a worker's sort reads under one hold of the read lock: a loader
// waiting to merge waits a few milliseconds at most.
constexpr std::size_t kSortSlice = 4096;

// A merge into a list shorter than this searches the items themselves.
constexpr std::int32_t kHeadsFrom = 4096;

const TMesgItem& AsItem(const TObject* p) {
  return static_cast<const TMesgItem&>(*p);
}

// A long list's items lie all over memory: a pass over them waits on
// memory for each item, its texts and its key, unless those of the items
// a few places on are fetched meanwhile. Under the list's lock.
template <class TVisit>
void VisitFetchingAhead(const std::vector<TObject*>& items, std::size_t begin, std::size_t end,
                        TVisit&& visit) {
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = begin; i < end; ++i) {
    if (i + 2 * kAhead < items.size()) {
      const char* item = reinterpret_cast<const char*>(items[i + 2 * kAhead]);
      __builtin_prefetch(item);
      __builtin_prefetch(item + 64);  // an item spans two cache lines
    }
    if (i + kAhead < items.size()) AsItem(items[i + kAhead]).PrefetchFields();
    visit(i, static_cast<TMesgItem&>(*items[i]));
  }
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A list field shows one line: only the first 64 KiB of a header's value
// are decoded for it. Decoding makes several copies of a value, two bytes a
// character, so a crafted 200 MB header line would cost gigabytes.
constexpr std::size_t kFieldSourceBytes = 64 * 1024;

std::string_view FieldSource(std::string_view raw) {
  if (raw.size() <= kFieldSourceBytes) return raw;
  // Not inside a UTF-8 sequence: the rest must still read as UTF-8.
  std::size_t end = kFieldSourceBytes;
  while (end > 0 && (static_cast<unsigned char>(raw[end]) & 0xC0) == 0x80) --end;
  return raw.substr(0, end);
}

// The top-level media type, lower case, without parameters.
std::string TopLevelType(const TMimeMessage& message) {
  std::string type = Unfold(FieldSource(message.Headers().RawValue("Content-Type")));
  type.resize(std::min(type.size(), type.find(';')));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t\r\n") + 1);
  return ToLowerAscii(std::move(type));
}

// A whole parse knows the parts and classifies them the program's way. A
// headers-only parse sees none, so the attachment flag then follows what
// the top-level type promises: a mixed multipart, or a single part that is
// not text; the pane puts the flag right when it reads the whole message.
bool HasAttachments(const TMimeMessage& message) {
  if (!message.Parts().empty() || !message.BodyLines().empty())
    return message.AttachmentCount() > 0;
  const std::string type = TopLevelType(message);
  if (type.empty()) return false;
  if (type == "multipart/mixed") return true;
  return type.rfind("text/", 0) != 0 && type.rfind("multipart/", 0) != 0 &&
         type.rfind("message/", 0) != 0;
}

std::string HeaderText(std::u16string text) {
  if (AutoRusEnabled()) text = AutoRecodeRusWide(text);
  return WideToUtf8(text);
}

bool ContainsNoCase(std::string_view text, std::string_view lowerNeedle) {
  const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                              [](char a, char b) {
                                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                                return a == b;
                              });
  return it != text.end();
}

// A quoted-printable "line=0D" decodes to CR CR LF, which the pane would
// show as two line breaks; the encoded CR is dropped before decoding. The
// reader keeps lines holding a single dot, so they need no rewriting.
void RepairQuotedPrintable(std::string& text) {
  // "=0D" or "=0d" before CR LF, found from the rare "=" on: most texts hold
  // none and are looked at once, without the header search below.
  const auto encodedCr = [&text](std::size_t from) {
    for (std::size_t at = text.find('=', from); at != std::string::npos;
         at = text.find('=', at + 1))
      if (const std::string_view s = std::string_view(text).substr(at, 5);
          s.size() == 5 && s[1] == '0' && (s[2] == 'D' || s[2] == 'd') && s.ends_with("\r\n"))
        return at;
    return std::string::npos;
  };
  std::size_t at = encodedCr(0);
  if (at == std::string::npos ||
      !ContainsNoCase(text, "content-transfer-encoding: quoted-printable"))
    return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (; at != std::string::npos; at = encodedCr(from)) {
    out.append(text, from, at - from);
    out += "\r\n";
    from = at + 5;
  }
  out.append(text, from);
  text = std::move(out);
}

}  // namespace

TMesgItem::TMesgItem(TMesgItems* owner) : TVirtItem(owner) {}

TMesgItems* TMesgItem::MesgOwner() const {
  return static_cast<TMesgItems*>(VirtOwner());
}

void TMesgItem::ClearFields() {
  Texts_.Clear();
  DropSubjectKey();
  Size = 0;
  DateSent = 0;
  DateReceived = 0;
  Flags = 0;
  Priority = mpNormal;
}

void TMesgItem::FillFromMessage(const TMimeMessage& message, std::optional<bool> attachments) {
  // Everything is read from the message before the lock is taken; the
  // decoding may be slow and the view's readers wait for the write lock.
  const THeaderLines& headers = message.Headers();
  const auto from = ParseAddressList(FieldSource(headers.RawValue("From")));
  const auto recipients = ParseAddressList(FieldSource(headers.RawValue("To")));
  std::string subject = HeaderText(message.DecodeText(FieldSource(headers.RawValue("Subject"))));
  const bool keyed = MesgOwner()->KeysSubjects();
  TSharedSubjectKey subjectKey = keyed ? TSharedSubjectKey::Of(subject) : TSharedSubjectKey();
  std::string fromName = from.empty() ? std::string() : HeaderText(message.DecodeName(from[0]));
  std::string toName =
      recipients.empty() ? std::string() : HeaderText(message.DecodeName(recipients[0]));
  std::string msgId = message.MsgId();
  if (msgId.empty()) msgId = message.Headers().Value("Thread-Id");
  if (!attachments) attachments = HasAttachments(message);
  std::string_view fromEMail, toEMail;
  if (!from.empty()) fromEMail = from[0].Address;
  if (!recipients.empty()) toEMail = recipients[0].Address;
  TPackedTexts<kTextCount> texts;
  texts.Assign({subject, fromName, toName, fromEMail, toEMail, msgId, message.References()});

  TWriteLock write(Lock());
  const std::int64_t size = Size;
  const TDateTime received = DateReceived;
  ClearFields();
  Size = size;
  DateReceived = received;
  DateSent = message.Date();
  Priority = message.Priority();
  if (*attachments) Flags |= mfAttachment;
  std::swap(Texts_, texts);  // the old block is freed after the lock
  if (keyed) SetSubjectKey(std::move(subjectKey));
}

void TMesgItem::UpdateSubjectKeyUnlisted() {
  if (SubjectKeyStale()) SetSubjectKey(TSharedSubjectKey::Of(Subject()));
}

void TMesgItem::UpdateSubjectKey() {
  std::string subject;
  {
    TReadLock read(Lock());
    if (!SubjectKeyStale()) return;
    subject = Subject();
  }
  // Made outside the write lock, unless the caller holds it already.
  TSharedSubjectKey key = TSharedSubjectKey::Of(subject);
  TWriteLock write(Lock());
  if (Subject() == subject) SetSubjectKey(std::move(key));
}

std::string TMesgItem::GetFileName() const {
  const std::string_view subject = Subject();
  if (subject.empty()) return {};
  static constexpr std::string_view kRe = "re:";
  std::string name;
  name.reserve(subject.size());
  for (std::size_t i = 0; i < subject.size();) {
    if (i + kRe.size() <= subject.size() && ContainsNoCase(subject.substr(i, kRe.size()), kRe)) {
      name += "re ";
      i += kRe.size();
    } else {
      name += subject[i++];
    }
  }
  return CleanFileName(name);
}

void TMesgItem::LoadMessage(TMimeMessage& message, bool headersOnly) const {
  message.Clear();
  TFastMemoryStream stream(16384);
  SaveToStream(stream);
  std::string text = stream.ToString();
  RepairQuotedPrintable(text);
  message.Parse(text, headersOnly);
}

void TMesgItem::SaveToFile(const std::string& path) const {
  TFastMemoryStream stream(65536);
  SaveToStream(stream);
  stream.SaveToFile(path);
}

// A re-sort on the worker. The snapshot is taken, and the changes since
// noted, under the list's write lock; the result is handed over under Mutex.
struct TMesgItems::TSortJob {
  explicit TSortJob(TMesgOrder order) : Order(std::move(order)) {}
  const TMesgOrder Order;
  std::atomic<bool> Cancelled{false};
  // Under the list's write lock.
  bool Snapshotted = false;
  std::vector<TObject*> Joined;   // added since the snapshot
  std::vector<TObject*> Changed;  // repositioned since: their keys were read before
  std::vector<TSyncItem*> Held;   // left since, each with a reference of the job's
  std::mutex Mutex;
  bool Done = false;             // under Mutex, as the two below
  bool Failed = false;           // the sort raised: the list is sorted at once instead
  std::vector<TObject*> Sorted;  // the snapshot in Order
};

TMesgItems::~TMesgItems() {
  {
    TWriteLock write(Lock());
    EndSortJob();
  }
  // Cancelled: the worker stops at its next check, within milliseconds.
  if (SortThread_.joinable()) SortThread_.join();
}

TMesgItem* TMesgItems::ItemAt(std::int32_t i) const {
  return static_cast<TMesgItem*>(TVirtItems::ItemAt(i));
}

void TMesgItems::Clear() {
  // One write lock over the emptying and the counters: a reader never sees
  // an emptied list that still counts its messages.
  TWriteLock write(Lock());
  EndSortJob();
  TVirtItems::Clear();
  DropHeads();
  ShownOrder_.reset();
  UpdateKeysSubjects();
  Loaded_.clear();
  LoadFailure_.reset();
  InsertCounter_ = 0;
  for (auto& counter : FlagCounts_) counter.store(0, std::memory_order_relaxed);
}

void TMesgItems::Insert(std::int32_t i, TObject* p) {
  TWriteLock write(Lock());
  if (KeysSubjects()) static_cast<TMesgItem*>(p)->UpdateSubjectKey();
  TVirtItems::Insert(i, p);
  CountFlags(static_cast<TMesgItem*>(p)->Flags);
  CountInserted(1);
}

void TMesgItems::CountInserted(std::int32_t count) {
  InsertCounter_ += count;
  if (InsertCounter_ < kInsertBatch) return;
  SyncViewCount();
  if (Count() == InsertCounter_) PostToView(WM_ITEMS_FIRST_BATCH);
  InsertCounter_ = 0;
  PostToView(WM_UPDATE_STATUS);
  if (!IsMainThread()) std::this_thread::yield();
}

void TMesgItems::CountFlags(TMesgFlags flags) {
  for (int bit = 0; bit < static_cast<int>(TFlagCounter::Unseen); ++bit)
    if (flags & (1 << bit))
      FlagCounts_[static_cast<std::size_t>(bit)].fetch_add(1, std::memory_order_relaxed);
  FlagCounts_[static_cast<std::size_t>(TFlagCounter::Unseen)].store(
      Count() - FlagCount(TFlagCounter::Seen), std::memory_order_relaxed);
}

std::int32_t TMesgItems::Recount() {
  // Counted apart and stored at the end, so two readers recounting at once
  // both store the right numbers.
  std::array<std::int32_t, static_cast<std::size_t>(TFlagCounter::Count_)> counts{};
  TReadLock read(Lock());
  for (std::int32_t i = 0; i < RawCount(); ++i) {
    const TMesgFlags flags = static_cast<TMesgItem*>(RawItems(i))->Flags;
    for (int bit = 0; bit < static_cast<int>(TFlagCounter::Unseen); ++bit)
      if (flags & (1 << bit)) ++counts[static_cast<std::size_t>(bit)];
  }
  counts[static_cast<std::size_t>(TFlagCounter::Unseen)] =
      RawCount() - counts[static_cast<std::size_t>(TFlagCounter::Seen)];
  for (std::size_t c = 0; c < counts.size(); ++c)
    FlagCounts_[c].store(counts[c], std::memory_order_relaxed);
  return 0;
}

void TMesgItems::SetSortOrder(TMesgSortOrder order) {
  TWriteLock write(Lock());
  TMesgOrder next(order);
  if (!ShownOrder_ && RawCount() > 0 && !(next == Order_)) ShownOrder_ = Order_;
  SortOrder_ = std::move(order);
  Order_ = std::move(next);
  DropHeads();
  if (ShownOrder_ && *ShownOrder_ == Order_) ShownOrder_.reset();
  UpdateKeysSubjects();
  // Keys take memory that only an order by subject uses; a later one makes
  // them again (until the re-sort, merges by a subject order the list is
  // still in compare unkeyed subjects directly).
  if (Order_.UsesSubject()) return;
  for (const auto& item : Loaded_) item->DropSubjectKey();
  // A long list's are left to its re-sort, whose worker takes them as it
  // reads the items: visiting a million items here holds up the window.
  if (RawCount() < kBackgroundSortFrom) DropSubjectKeys();
}

void TMesgItems::DropSubjectKeys() {
  for (std::int32_t i = 0; i < RawCount(); ++i)
    if (auto* item = static_cast<TMesgItem*>(RawItems(i))) item->DropSubjectKey();
}

void TMesgItems::UpdateKeysSubjects() {
  KeysSubjects_.store(Order_.UsesSubject() || (ShownOrder_ && ShownOrder_->UsesSubject()),
                      std::memory_order_release);
}

TMesgSortOrder TMesgItems::SortOrder() const {
  TReadLock read(Lock());
  return SortOrder_;
}

int TMesgItems::CompareItems(const TSyncItem* a, const TSyncItem* b) const {
  tOwnCompareCalled = true;
  if (!a || !b) return 0;
  return Order_.Compare(static_cast<const TMesgItem&>(*a), static_cast<const TMesgItem&>(*b));
}

bool TMesgItems::OrdersByFields(const TSyncItem* item) const {
  tOwnCompareCalled = false;
  CompareItems(item, item);
  return tOwnCompareCalled;
}

void TMesgItems::Sort() {
  TWriteLock write(Lock());
  EndSortJob();  // this order replaces whatever a worker would swap in
  DropHeads();
  if (!Order_.UsesSubject()) DropSubjectKeys();
  ShownOrder_.reset();
  UpdateKeysSubjects();
  if (RawCount() < 2) return;
  const bool byFields = OrdersByFields(static_cast<TSyncItem*>(RawItems(0)));
  // A subclass's own order may compare subjects too.
  if (Order_.UsesSubject() || !byFields) UpdateSubjectKeys();
  if (byFields)
    ReorderRaw([this](std::vector<TObject*>& list) { Order_.Sort(list); });
  else
    TVirtItems::Sort();
  Reordered();
}

void TMesgItems::Resort() {
  bool background;
  {
    TReadLock read(Lock());
    background = HasView() && RawCount() >= kBackgroundSortFrom &&
                 OrdersByFields(static_cast<TSyncItem*>(RawItems(0)));
  }
  std::shared_ptr<TSortJob> job;
  {
    TWriteLock write(Lock());
    EndSortJob();
    if (background) SortJob_ = job = std::make_shared<TSortJob>(Order_);
  }
  if (job) {
    try {
      // One worker at a time: a new one first waits for the one it
      // supersedes, which stops at its next check.
      SortThread_ = std::jthread([this, job, previous = std::move(SortThread_)]() mutable {
        if (previous.joinable()) previous.join();
        RunSortJob(*job);
      });
      return;
    } catch (const std::system_error&) {
      TWriteLock write(Lock());
      EndSortJob();  // no thread to be had: sorted here
    }
  }
  Sort();
}

bool TMesgItems::SortPending() const {
  TReadLock read(Lock());
  return SortJob_ != nullptr;
}

void TMesgItems::RunSortJob(TSortJob& job) {
  // Freed once the view was told: a million keys take a while to free.
  std::vector<TObject*> snapshot;
  std::optional<TMesgSortKeys> keys;
  std::vector<TSharedSubjectKey> dropped;  // the items' own, by an order without subjects
  try {
    {
      TWriteLock write(Lock());
      if (job.Cancelled) return;
      snapshot.resize(static_cast<std::size_t>(RawCount()));
      for (std::size_t i = 0; i < snapshot.size(); ++i)
        snapshot[i] = RawItems(static_cast<std::int32_t>(i));
      job.Snapshotted = true;
    }
    // Items that leave the list from here on are held by the job, so every
    // pointer of the snapshot stays valid while the job runs.
    const std::size_t n = snapshot.size();
    keys.emplace(job.Order, n);
    TSubjectKeyMaker maker(*keys);
    for (std::size_t begin = 0; begin < n; begin += kSortSlice) {
      const std::size_t end = std::min(n, begin + kSortSlice);
      TReadLock read(Lock());
      if (job.Cancelled) return;
      bool keyed = false;
      VisitFetchingAhead(snapshot, begin, end, [&](std::size_t i, const TMesgItem& item) {
        keys->Read(i, item);
        keyed = keyed || item.SubjectKey();
      });
      maker.Read(end);
      // An order without subjects takes the items' subject keys here, so
      // that they are freed off the lock and off the window's thread;
      // unless an order set since compares subjects again.
      if (!keyed || job.Order.UsesSubject()) continue;
      TWriteLock write(Lock());
      // Waiting for it set the read lock aside: the job may have ended
      // and let go of the items it held.
      if (job.Cancelled) return;
      if (Order_.UsesSubject()) continue;
      for (std::size_t i = begin; i < end; ++i)
        if (auto& item = static_cast<TMesgItem&>(*snapshot[i]); item.SubjectKey())
          dropped.push_back(item.TakeSubjectKey());
    }
    maker.Finish(&job.Cancelled);
    keys->Make(&job.Cancelled);
    KeepSubjectKeys(job, snapshot, *keys);
    const std::vector<std::uint32_t> places = job.Order.Sort(*keys, &job.Cancelled);
    std::vector<TObject*> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = snapshot[places[i]];
    std::lock_guard guard(job.Mutex);
    job.Sorted = std::move(sorted);
    job.Done = true;
  } catch (const ESortCancelled&) {
    return;
  } catch (...) {
    std::lock_guard guard(job.Mutex);
    job.Failed = job.Done = true;
  }
  PostToView(WM_ITEMS_SORTED);
}

void TMesgItems::KeepSubjectKeys(const TSortJob& job, const std::vector<TObject*>& snapshot,
                                 const TMesgSortKeys& keys) {
  if (!job.Order.UsesSubject()) return;
  for (std::size_t begin = 0; begin < snapshot.size(); begin += kSortSlice) {
    TWriteLock write(Lock());
    if (job.Cancelled) return;
    const std::size_t end = std::min(snapshot.size(), begin + kSortSlice);
    VisitFetchingAhead(snapshot, begin, end, [&](std::size_t i, TMesgItem& item) {
      if (keys.MadeSubject(i) && item.SubjectKeyStale() && item.Subject() == keys.SubjectText(i))
        item.SetSubjectKey(keys.Subject(i));
    });
  }
}

bool TMesgItems::ApplySorted() {
  TWriteLock write(Lock());
  const std::shared_ptr<TSortJob> job = SortJob_;
  if (!job) return false;
  std::vector<TObject*> sorted;
  bool failed;
  {
    std::lock_guard guard(job->Mutex);
    if (!job->Done) return false;
    sorted = std::move(job->Sorted);
    failed = job->Failed;
  }
  // Items that left or changed since the snapshot leave the sorted order;
  // those that joined or changed are merged into it.
  std::unordered_set<const TObject*> held(job->Held.begin(), job->Held.end());
  std::unordered_set<const TObject*> gone(held);
  gone.insert(job->Changed.begin(), job->Changed.end());
  if (!gone.empty()) std::erase_if(sorted, [&](const TObject* p) { return gone.contains(p); });
  std::vector<TObject*> joined;
  std::unordered_set<const TObject*> seen;
  for (const auto* list : {&job->Joined, &job->Changed})
    for (TObject* p : *list)
      if (!held.contains(p) && seen.insert(p).second) joined.push_back(p);
  EndSortJob();
  DropHeads();
  // An item that left and joined again is missed above: then, as after a
  // failed sort, the list is sorted here, so that nothing is lost or shown
  // twice.
  if (failed || sorted.size() + joined.size() != static_cast<std::size_t>(RawCount())) {
    Sort();
    return true;
  }
  if (job->Order.UsesSubject())
    for (TObject* p : joined) static_cast<TMesgItem*>(p)->UpdateSubjectKey();
  job->Order.Sort(joined);
  MergeOrderedInto(sorted, joined, [&](const TObject* a, const TObject* b) {
    return job->Order.Compare(static_cast<const TMesgItem&>(*a),
                              static_cast<const TMesgItem&>(*b)) < 0;
  });
  ReorderRaw([&](std::vector<TObject*>& list) { list.swap(sorted); });
  // A newer order set without a re-sort stays to come.
  ShownOrder_.reset();
  if (!(job->Order == Order_)) ShownOrder_ = job->Order;
  UpdateKeysSubjects();
  Reordered();
  return true;
}

void TMesgItems::EndSortJob() {
  if (!SortJob_) return;
  SortJob_->Cancelled = true;
  for (TSyncItem* item : SortJob_->Held) item->Release();
  SortJob_.reset();
}

void TMesgItems::Notify(TObject* p, TListNotification action) {
  TrackForSort(p, action);
  TVirtItems::Notify(p, action);
}

void TMesgItems::TrackForSort(TObject* p, TListNotification action) {
  if (!SortJob_ || !SortJob_->Snapshotted) return;
  if (action == TListNotification::Added) {
    SortJob_->Joined.push_back(p);
    return;
  }
  auto* item = static_cast<TSyncItem*>(p);
  item->AddRef();
  SortJob_->Held.push_back(item);
}

void TMesgItems::UpdateSubjectKeys() {
  TWriteLock write(Lock());
  std::vector<TMesgItem*> stale;
  for (std::int32_t i = 0; i < RawCount(); ++i)
    if (auto* item = static_cast<TMesgItem*>(RawItems(i)); item && item->SubjectKeyStale())
      stale.push_back(item);
  // The helper thread writes only its own items, which no one else can
  // reach while this thread holds the write lock.
  InHalves(stale.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) stale[i]->UpdateSubjectKeyUnlisted();
  });
}

void TMesgItems::MergeOrdered(std::vector<TObject*>& batch) {
  if (!OrdersByFields(static_cast<TSyncItem*>(batch.front()))) return MergeSorted(batch);
  const TMesgOrder& order = ListOrder();
  order.Sort(batch);
  std::vector<TSortHead> heads;
  if (ReadyHeads(order)) {
    heads.reserve(batch.size());
    for (const TObject* p : batch)
      if (const auto head = order.Head(AsItem(p))) heads.push_back(*head);
  }
  if (heads.empty() || heads.size() != batch.size()) {
    MergeRaw(batch, [&](const TObject* a, const TObject* b) {
      return order.Compare(AsItem(a), AsItem(b)) < 0;
    });
    return;
  }
  const std::vector<std::size_t> places = Heads_.Merge(
      heads,
      [&](std::size_t k, const TSortHead& head) {
        const int r = CompareHeads(heads[k], head);
        return order.Inverted() ? -r : r;
      },
      [&](std::size_t k, std::size_t i) {
        return order.Compare(AsItem(batch[k]), AsItem(RawItems(static_cast<std::int32_t>(i)))) < 0;
      });
  InsertAtRaw(batch, places);
  HeadsAt_ = Changes();
}

bool TMesgItems::ReadyHeads(const TMesgOrder& order) {
  if (HeadsRefused_ || RawCount() < kHeadsFrom) return false;
  if (HeadsAt_ == Changes() && Heads_.Size() == static_cast<std::size_t>(RawCount())) return true;
  std::vector<TSortHead> heads;
  heads.reserve(static_cast<std::size_t>(RawCount()));
  for (std::int32_t i = 0; i < RawCount(); ++i) {
    const auto head = order.Head(AsItem(RawItems(i)));
    if (!head) {
      // Until the order or the keys change, the items are searched.
      DropHeads();
      HeadsRefused_ = true;
      return false;
    }
    heads.push_back(*head);
  }
  Heads_.Assign(heads);
  HeadsAt_ = Changes();
  return true;
}

void TMesgItems::DropHeads() {
  Heads_.Clear();
  HeadsAt_.reset();
  HeadsRefused_ = false;
}

std::int32_t TMesgItems::Reposition(std::int32_t i) {
  TWriteLock write(Lock());
  CheckIndex(i);
  auto* item = static_cast<TMesgItem*>(RawItems(i));
  if (item && KeysSubjects()) item->UpdateSubjectKey();
  if (item && SortJob_ && SortJob_->Snapshotted) SortJob_->Changed.push_back(item);
  // The item's fields changed; it may keep its place, which the list's
  // count of changes would not see, and its head would mislead a merge.
  HeadsAt_.reset();
  return TVirtItems::Reposition(i);
}

std::int32_t TMesgItems::KeepInOrder(const TMesgItem* item) {
  TWriteLock write(Lock());
  // The owner first: a foreign item would be sought through the whole list.
  if (item->Owner() != this) return -1;
  const std::int32_t i = IndexOf(item);
  if (i < 0) return -1;
  const bool inPlace = (i == 0 || CompareIndexes(i - 1, i) <= 0) &&
                       (i + 1 == RawCount() || CompareIndexes(i, i + 1) <= 0);
  if (inPlace && !(SortJob_ && SortJob_->Snapshotted)) return i;
  return Reposition(i);
}

TDropTarget TMesgItems::QueryDropTarget() {
  throw EDropRefused(WideToUtf8(SectionText(lang::error::DropRefused.Number, TLangSection::Error)));
}

void TMesgItems::DeleteMessage(std::int32_t i) {
  TWriteLock write(Lock());
  if (i >= 0 && i < Count()) Delete(i);
}

std::int32_t TMesgItems::AddSorted(TMesgItem* item) {
  TWriteLock write(Lock());
  const std::int32_t index = Reposition(Add(item));
  // No load's end follows a single add to tell the view; posted, so that
  // many adds in a row cost the view one change.
  PostToView(WM_ITEMS_CHANGED);
  return index;
}

void TMesgItems::AddLoaded(std::unique_ptr<TMesgItem> item) {
  if (KeysSubjects()) item->UpdateSubjectKeyUnlisted();
  TWriteLock write(Lock());
  Loaded_.push_back(std::move(item));
  if (static_cast<std::int32_t>(Loaded_.size()) >= LoadBatchSize(Count())) MergeLoaded();
}

std::int32_t TMesgItems::LoadBatchSize(std::int32_t count) {
  // Batches grow with the list, so that merges move the list seldom, up to
  // a bound that keeps each merge's write lock short (under 20 ms with a
  // million items); the first one is small, for the first screen of rows.
  return std::clamp(count / 32, kInsertBatch, kInsertBatch * 16);
}

void TMesgItems::FlushLoaded() {
  TWriteLock write(Lock());
  MergeLoaded();
  DropHeads();  // the load is over: no merge comes soon
}

void TMesgItems::MergeLoaded() {
  if (Loaded_.empty()) return;
  std::vector<TObject*> batch;
  batch.reserve(Loaded_.size());
  for (const auto& item : Loaded_) batch.push_back(item.get());
  MergeBatch(batch);  // the list owns them from here
  for (auto& item : Loaded_) item.release();
  Loaded_.clear();
}

void TMesgItems::MergeBatch(std::vector<TObject*>& batch) {
  TWriteLock write(Lock());
  if (batch.empty()) return;
  // Keyed before they were added, unless the order changed since.
  if (KeysSubjects())
    for (TObject* p : batch)
      if (!static_cast<TMesgItem*>(p)->SubjectKey()) static_cast<TMesgItem*>(p)->UpdateSubjectKey();
  MergeOrdered(batch);
  for (TObject* p : batch) CountFlags(static_cast<TMesgItem*>(p)->Flags);
  CountInserted(static_cast<std::int32_t>(batch.size()));
}

void TMesgItems::ResumeRefresh() {
  Recount();
  SyncViewCount();
}

void TMesgItems::PrepareDrag(const std::vector<std::int32_t>& rows, IMesgDragSink& sink) {
  std::vector<TDragFile> files;
  std::vector<std::string> names;
  {
    TReadLock read(Lock());
    for (const std::int32_t row : rows) {
      const TMesgItem* item = ItemAt(row);
      if (!item) continue;
      // The text is read later (RenderDragFile), off this lock and, for
      // many messages, off the GUI thread.
      TDragFile file;
      file.Item = item;
      // An unknown or unconvertible date gives the current time.
      const TFileTime now = FileTimeFromTimespec([] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t;
      }());
      const TFileTime sent = item->DateSent != 0 ? DateTimeToFileTime(item->DateSent) : 0;
      const TFileTime received =
          item->DateReceived != 0 ? DateTimeToFileTime(item->DateReceived) : 0;
      file.Creation = sent != 0 ? sent : now;
      file.LastWrite = received != 0 ? received : now;
      names.push_back(item->GetFileName());
      files.push_back(std::move(file));
    }
  }
  names = UniqueDragNames(std::move(names));
  sink.Clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].Name = std::move(names[i]);
    sink.AddFile(std::move(files[i]));
  }
}

void TMesgItems::EncodeMessage(const TMimeMessage* message, TStream* stream) const {
  if (message && stream) message->SaveToStream(*stream);
}

bool TMesgItems::HandleLoadError(std::exception_ptr error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const EStreamError& e) {
    SetStatusText(SectionText(static_cast<std::int32_t>(e.Kind()), TLangSection::Error));
    TWriteLock write(Lock());
    LoadFailure_ = e;
  } catch (...) {
    return false;
  }
  PostToView(WM_ITEMS_STATUS);
  return true;
}

void TMesgItems::ReportJobError(const std::exception& error) {
  if (const auto* stream = dynamic_cast<const EStreamError*>(&error)) {
    HandleLoadError(std::make_exception_ptr(*stream));
    return;
  }
  SetStatusText(Utf8ToUtf16(error.what()));
  PostToView(WM_ITEMS_STATUS);
}

std::optional<EStreamError> TMesgItems::LoadFailure() const {
  TReadLock read(Lock());
  return LoadFailure_;
}

}  // namespace quenby
