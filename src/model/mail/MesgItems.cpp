#include "model/mail/MesgItems.h"

#include <algorithm>
#include <thread>

#include "model/FastMemoryStream.h"
#include "model/MultiReadSync.h"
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
  if (!ContainsNoCase(text, "content-transfer-encoding: quoted-printable")) return;
  static constexpr std::string_view kEncodedCr = "=0D\r\n";
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (;;) {
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                kEncodedCr.begin(), kEncodedCr.end(),
                                [](char a, char b) { return (a == 'd' ? 'D' : a) == b; });
    const auto at = static_cast<std::size_t>(it - text.begin());
    out.append(text, from, at - from);
    if (it == text.end()) break;
    out += "\r\n";
    from = at + kEncodedCr.size();
  }
  text = std::move(out);
}

}  // namespace

TMesgItem::TMesgItem(TMesgItems* owner) : TVirtItem(owner) {}

TMesgItems* TMesgItem::MesgOwner() const {
  return static_cast<TMesgItems*>(VirtOwner());
}

void TMesgItem::ClearFields() {
  Texts_.Clear();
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
  TSubjectKey subjectKey = keyed ? MakeSubjectKey(Utf8ToWide(subject)) : TSubjectKey();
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

  TWriteLock write(Owner()->Lock());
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

void TMesgItem::SetSubjectKey(TSubjectKey key) {
  SubjectKey_.reset(new TKeyedSubject{std::move(key), std::hash<std::string_view>{}(Subject())});
}

bool TMesgItem::SubjectKeyStale() const {
  return !SubjectKey_ || SubjectKey_->Hash != std::hash<std::string_view>{}(Subject());
}

void TMesgItem::UpdateSubjectKeyUnlisted() {
  if (SubjectKeyStale()) SetSubjectKey(MakeSubjectKey(Utf8ToWide(Subject())));
}

void TMesgItem::UpdateSubjectKey() {
  std::string subject;
  {
    TReadLock read(Owner()->Lock());
    if (!SubjectKeyStale()) return;
    subject = Subject();
  }
  // Made outside the write lock, unless the caller holds it already.
  TSubjectKey key = MakeSubjectKey(Utf8ToWide(subject));
  TWriteLock write(Owner()->Lock());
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

TMesgItem* TMesgItems::ItemAt(std::int32_t i) const {
  return static_cast<TMesgItem*>(TVirtItems::ItemAt(i));
}

void TMesgItems::Clear() {
  // One write lock over the emptying and the counters: a reader never sees
  // an emptied list that still counts its messages.
  TWriteLock write(Lock());
  TVirtItems::Clear();
  Loaded_.clear();
  LoadFailure_.reset();
  InsertCounter_ = 0;
  for (auto& counter : FlagCounts_) counter.store(0, std::memory_order_relaxed);
}

void TMesgItems::Insert(std::int32_t i, TObject* p) {
  TWriteLock write(Lock());
  if (Order_.UsesSubject()) static_cast<TMesgItem*>(p)->UpdateSubjectKey();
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
  SortOrder_ = std::move(order);
  Order_ = TMesgOrder(SortOrder_);
  KeysSubjects_.store(Order_.UsesSubject(), std::memory_order_release);
  // Keys take memory that only an order by subject uses; a later one makes
  // them again.
  if (Order_.UsesSubject()) return;
  for (std::int32_t i = 0; i < RawCount(); ++i)
    if (auto* item = static_cast<TMesgItem*>(RawItems(i))) item->DropSubjectKey();
  for (const auto& item : Loaded_) item->DropSubjectKey();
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
  if (RawCount() < 2) return;
  const bool byFields = OrdersByFields(static_cast<TSyncItem*>(RawItems(0)));
  // A subclass's own order may compare subjects too.
  if (Order_.UsesSubject() || !byFields) UpdateSubjectKeys();
  if (!byFields) return TVirtItems::Sort();
  ReorderRaw([this](std::vector<TObject*>& list) { Order_.Sort(list); });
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
  Order_.Sort(batch);
  MergeRaw(batch, [this](const TObject* a, const TObject* b) {
    return Order_.Compare(static_cast<const TMesgItem&>(*a), static_cast<const TMesgItem&>(*b)) < 0;
  });
}

std::int32_t TMesgItems::Reposition(std::int32_t i) {
  TWriteLock write(Lock());
  CheckIndex(i);
  if (auto* item = static_cast<TMesgItem*>(RawItems(i)); item && Order_.UsesSubject())
    item->UpdateSubjectKey();
  return TVirtItems::Reposition(i);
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
  return Reposition(Add(item));
}

void TMesgItems::AddLoaded(std::unique_ptr<TMesgItem> item) {
  if (KeysSubjects()) item->UpdateSubjectKeyUnlisted();
  TWriteLock write(Lock());
  Loaded_.push_back(std::move(item));
  if (static_cast<std::int32_t>(Loaded_.size()) >= LoadBatchSize(Count())) FlushLoaded();
}

std::int32_t TMesgItems::LoadBatchSize(std::int32_t count) {
  // Batches grow with the list, so that merges move the list seldom, up to
  // a bound that keeps each merge's write lock short (under 20 ms with a
  // million items); the first one is small, for the first screen of rows.
  return std::clamp(count / 32, kInsertBatch, kInsertBatch * 16);
}

void TMesgItems::FlushLoaded() {
  TWriteLock write(Lock());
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
  if (Order_.UsesSubject())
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
      TDragFile file;
      file.Item = item;
      file.Stream = std::make_unique<TFastMemoryStream>(16384);
      item->SaveToStream(*file.Stream);
      file.Stream->SetPosition(0);
      file.Size = file.Stream->Size();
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
