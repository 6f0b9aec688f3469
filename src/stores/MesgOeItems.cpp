#include "stores/MesgOeItems.h"

#include <sys/stat.h>

#include <new>
#include <thread>

#include "model/MultiReadSync.h"
#include "model/ScopedValue.h"
#include "model/mail/MesgReadBatch.h"
#include "platform/Errors.h"
#include "platform/FileTimes.h"
#include "platform/Paths.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "stores/AttachmentFlag.h"

namespace quenby {

namespace {

// What a load skipped in the file, as the error its window shows: the first
// damaged place, whose offset the error gives. Null when nothing was skipped.
std::exception_ptr SkippedDamage(const std::string& path,
                                 const std::vector<TDbxProblem>& problems) {
  if (problems.empty()) return nullptr;
  std::string detail = problems.front().What;
  if (problems.size() > 1) detail += "; other damaged places were skipped too";
  return std::make_exception_ptr(
      EStreamError(TStreamErrorKind::Stream, path, std::move(detail), problems.front().Offset));
}

}  // namespace

EFolderFileChanged::EFolderFileChanged(const std::string& path)
    : EStreamError(TStreamErrorKind::Read, path,
                   "the folder file changed on disk since its messages were listed") {}

void TOeTextFile::Open() {
  std::lock_guard guard(Lock_);
  File_.OpenFile(Path_);
}

void TOeTextFile::ReadMessage(std::int64_t bodyOffset, TStream& stream, bool headersOnly,
                              bool deferCheck) {
  TFastMemoryStream text(16384);
  {
    std::lock_guard guard(Lock_);
    ReadChecked(bodyOffset, text, headersOnly, INT64_MAX, deferCheck);
  }
  text.SaveToStream(stream);
}

TMessageStart TOeTextFile::ReadStart(std::int64_t bodyOffset, std::int64_t atLeast) {
  TFastMemoryStream text(16384);
  std::lock_guard guard(Lock_);
  std::int64_t headerSize = ReadChecked(bodyOffset, text, false, atLeast);
  const bool whole = text.Size() < atLeast;
  // Headers longer than the bytes asked for are read whole.
  if (headerSize < 0 && !whole) headerSize = ReadChecked(bodyOffset, text, true, INT64_MAX);
  TMessageStart start;
  start.Text = text.ToString();
  start.HeaderSize = headerSize < 0 ? start.Text.size() : std::size_t(headerSize);
  // Without the end of its headers there is no body to look into.
  start.Whole = whole && headerSize >= 0;
  return start;
}

std::int64_t TOeTextFile::ReadChecked(std::int64_t bodyOffset, TFastMemoryStream& text,
                                      bool headersOnly, std::int64_t limit, bool deferCheck) {
  // Checked before the read (a closed file would be reopened by name) and
  // after it (the file may change meanwhile); only then is the text given.
  // A deferred check still refuses a closed file: the open one keeps
  // reading the file the load saw, whatever the name names by now.
  Changed_ = Changed_ || (deferCheck ? !File_.IsOpen() : File_.ChangedSinceOpen());
  if (Changed_) throw EFolderFileChanged(Path_);
  text.Clear();
  const std::int64_t headerSize = File_.ReadMessage(bodyOffset, &text, headersOnly, limit);
  if (deferCheck) return headerSize;
  Changed_ = File_.ChangedSinceOpen();
  if (Changed_) throw EFolderFileChanged(Path_);
  return headerSize;
}

bool TOeTextFile::CheckUnchanged() {
  std::lock_guard guard(Lock_);
  Changed_ = Changed_ || File_.ChangedSinceOpen();
  return !Changed_;
}

bool TOeTextFile::TakeChangeReport() {
  std::lock_guard guard(Lock_);
  if (!Changed_ || Reported_) return false;
  Reported_ = true;
  return true;
}

std::vector<TDbxProblem> TOeTextFile::TakeProblems() {
  std::lock_guard guard(Lock_);
  std::vector<TDbxProblem> problems = File_.Problems();
  File_.ClearProblems();
  return problems;
}

TMesgFlags MesgFlagsFromOeFlags(std::uint32_t oeFlags) {
  TMesgFlags flags = 0;
  if (oeFlags & kOeFlagRead) flags |= mfSeen;
  if (oeFlags & kOeFlagAttachment) flags |= mfAttachment;
  if (oeFlags & kOeFlagFlagged) flags |= mfFlagged;
  return flags;
}

TMesgOeItem::TMesgOeItem(TMesgOeItems* owner, std::shared_ptr<TOeTextFile> file)
    : TMesgItem(owner), File_(std::move(file)) {}

void TMesgOeItem::SetInfo(std::unique_ptr<Toe5_MessageInfo> info) {
  Info_ = std::move(info);
  if (!Info_) return;
  TWriteLock write(Lock());
  Flags |= MesgFlagsFromOeFlags(Info_->OeFlags);
  Size = Info_->MessageSize;
  DateReceived = FileTimeToDateTimeRounded(Info_->ReceivedTime);
}

std::string TMesgOeItem::GetKey() const {
  return Info_ ? std::to_string(Info_->MessageIndex) : std::string();
}

std::string TMesgOeItem::GetFileName() const {
  // No "re:" rewriting: the key keeps the names apart.
  return (Subject().empty() ? std::string() : CleanFileName(Subject())) + GetKey();
}

void TMesgOeItem::LoadMessage(TMimeMessage& message, bool headersOnly) const {
  if (!headersOnly) return TMesgItem::LoadMessage(message, false);
  message.Clear();
  if (!Info_) return;
  TFastMemoryStream stream(16384);
  ReadText(stream, true);
  message.Parse(stream.ToString(), true, File_->Path());
}

void TMesgOeItem::SaveToStream(TStream& stream) const {
  if (Info_) ReadText(stream, false);
}

void TMesgOeItem::ReadText(TStream& stream, bool headersOnly) const {
  TMesgReadBatch* const batch = TMesgReadBatch::Current();
  // Noted before the read: a read that raises belongs to the batch too.
  if (batch && !batch->Noted(File_.get()))
    batch->Note(File_.get(), [file = File_, owner = static_cast<TMesgOeItems*>(Owner())] {
      if (file->CheckUnchanged()) return true;
      if (file->TakeChangeReport() && owner) owner->FolderFileChanged(file->Path());
      return false;
    });
  try {
    File_->ReadMessage(Info_->BodyOffset, stream, headersOnly, batch != nullptr);
  } catch (const EFolderFileChanged&) {
    // A message read after its list was closed has nobody to tell.
    if (auto* owner = static_cast<TMesgOeItems*>(Owner()); File_->TakeChangeReport() && owner)
      owner->FolderFileChanged(File_->Path());
    throw;
  }
}

TMesgOeItems::TMesgOeItems() {
  OEFile_.OnMessage = [this](std::unique_ptr<Toe5_MessageInfo> info) {
    AddRecord(std::move(info));
  };
  auto* monitor = new TMonitorFolder(&Monitor_, [this](TMonitorFolder&) { Load(); });
  // Set before the first request, which hands it to the monitor's thread.
  monitor->OnJobError = [this](const std::exception& e) { ReportJobError(e); };
  std::this_thread::yield();
}

TMesgOeItems::~TMesgOeItems() {
  FreeThread(Monitor_, true);
}

std::string TMesgOeItems::FileName() const {
  std::lock_guard guard(NameLock_);
  return FileName_;
}

void TMesgOeItems::SetFile(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  {
    std::lock_guard guard(NameLock_);
    FileName_ = name;
  }
  // The load of the new file begins with its own Clear, so an old
  // message added after this one is gone before new ones arrive.
  Clear();
  if (auto* monitor = static_cast<TMonitorFolder*>(Monitor_.load())) monitor->RequestPlan(2);
}

void TMesgOeItems::FolderFileChanged(const std::string& path) {
  if (path != FileName()) return;
  ChangeNotice_ = true;
  if (auto* monitor = static_cast<TMonitorFolder*>(Monitor_.load())) monitor->RequestPlan(2);
}

void TMesgOeItems::ReadFile(const std::string& name, TExtThread* thread) {
  Clear();
  if (ChangeNotice_.exchange(false)) {
    SetStatusText(LangText(lang::error::FolderFileChanged));
    PostToView(WM_ITEMS_STATUS);
  } else {
    SetStatusText({});
  }
  TextFile_ = std::make_shared<TOeTextFile>(name);
  const TProgressScope progress(*this);
  RecordsRead_ = 0;
  // Both end before the progress is cleared.
  const TScopedValue loading(Loading_, true);
  const TScopedValue reader(Reader_, thread);
  OEFile_.ClearProblems();
  try {
    // The text file first: a change after it opens is noticed by its reads.
    TextFile_->Open();
    OEFile_.OpenFile(name);
    OEFile_.ReadTree();
  } catch (...) {
    OEFile_.CloseFile();
    FlushLoaded();  // what was read before the failure stays
    throw;
  }
  FlushLoaded();
}

std::vector<TDbxProblem> TMesgOeItems::TakeProblems() {
  std::vector<TDbxProblem> problems = OEFile_.Problems();
  OEFile_.ClearProblems();
  if (TextFile_)
    for (auto& p : TextFile_->TakeProblems()) problems.push_back(std::move(p));
  return problems;
}

void TMesgOeItems::Load() {
  PostToView(WM_ITEMS_LOADING);
  std::exception_ptr error;
  try {
    ReadFile(FileName());
  } catch (...) {
    error = std::current_exception();
  }
  // The list keeps what could be read; the window says what was lost.
  if (!error) error = SkippedDamage(LoadedFileName(), TakeProblems());
  PostToView(WM_ITEMS_CHANGED);
  PostToView(WM_ITEMS_RESELECT);
  // A stop or an abandoned plan goes back to the monitor.
  if (error && !HandleLoadError(error)) std::rethrow_exception(error);
}

void TMesgOeItems::CheckPlan() {
  if (Reader_) Reader_->CheckBreak();
  if (auto* monitor = static_cast<TMonitorFolder*>(Monitor_.load())) monitor->CheckBreakPlan();
}

void TMesgOeItems::AddRecord(std::unique_ptr<Toe5_MessageInfo> info) {
  if (!info) return;
  const std::int64_t index = info->MessageIndex, recordOffset = info->RecordOffset;
  SetLoadProgress(++RecordsRead_, OEFile_.ItemCount());
  CheckPlan();
  ScratchMessage.Clear();
  try {
    auto item = std::make_unique<TMesgOeItem>(this, TextFile_);
    const std::int64_t bodyOffset = info->BodyOffset;
    const TMessageStart start = TextFile_->ReadStart(bodyOffset, kStructureFirstRead);
    ScratchMessage.Parse(std::string_view(start.Text).substr(0, start.HeaderSize), true,
                         TextFile_->Path());
    CheckPlan();
    const auto readStart = [&](std::int64_t n) { return TextFile_->ReadStart(bodyOffset, n); };
    item->FillFromMessage(ScratchMessage,
                          ListingAttachmentFlag(ScratchMessage.Headers(), start, readStart));
    item->SetInfo(std::move(info));
    AddLoaded(std::move(item));
  } catch (const EFolderFileChanged&) {
    // Every later read of this load would fail alike: the folder is read
    // again, which abandons this load at once on the monitor.
    if (TextFile_->TakeChangeReport()) FolderFileChanged(TextFile_->Path());
    CheckPlan();
    throw;
  } catch (const std::bad_alloc&) {
    // The text is bounded by the file's size, but the file may be larger
    // than memory: the message is left out and the load goes on.
    ScratchMessage.Clear();
    HandleLoadError(std::make_exception_ptr(
        EStreamError(TStreamErrorKind::OutOfMemory, TextFile_->Path(),
                     "message " + std::to_string(index) +
                         " is larger than this program can hold in memory; skipped",
                     recordOffset)));
  } catch (...) {
    if (!HandleLoadError(std::current_exception())) throw;
  }
}

}  // namespace quenby
