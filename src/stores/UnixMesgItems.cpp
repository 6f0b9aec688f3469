#include "stores/UnixMesgItems.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "model/MultiReadSync.h"
#include "platform/Errors.h"
#include "stores/AttachmentFlag.h"
#include "stores/MailboxFileItem.h"
#include "stores/MailboxScan.h"
#include "stores/ReadOnlyFile.h"

namespace quenby {
namespace {

// Anything but a missing file is read: a FIFO or a device is then refused
// with its reason instead of being passed over in silence.
bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Messages are cut from pieces of the file this large (more for a message
// that does not fit).
constexpr std::size_t kPieceSize = std::size_t{8} << 20;

// Bytes kept from the end of a piece while a message is skipped, so that a
// separator is found across two pieces: the empty line before it, or its
// whole line (a line of the separator's form needs none).
constexpr std::size_t kSkipContext = 1024;

// A message takes about four times its size while it is read (the file's
// bytes, the stored text, the item's copy, its header lines): one larger
// than a fifth of the machine's memory is skipped before it is tried.
std::int64_t DefaultMaxMessageBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(pages) * pageSize / 5;
}

EStreamError TooLarge(const std::string& path, std::int64_t at, std::int64_t size) {
  return EStreamError(TStreamErrorKind::OutOfMemory, path,
                      "a message of " + std::to_string(size) +
                          " bytes, more than this program can hold in memory; skipped",
                      at);
}

class TMailboxLoader {
 public:
  TMailboxLoader(TMemMesgItems& items, std::shared_ptr<const TReadOnlyFile> file,
                 TExtThread* thread, const TMailboxLimits& limits)
      : Items_(items),
        File_(std::move(file)),
        Path_(File_->Path()),
        Thread_(thread),
        Limits_(limits) {}

  void Add(std::string_view bytes, std::int64_t base, const TMailboxSpan& span) {
    const auto text = bytes.substr(static_cast<std::size_t>(span.TextStart),
                                   static_cast<std::size_t>(span.TextEnd - span.TextStart));
    // Nothing to show: a file ending on a separator, or nothing but empty
    // lines (before the first separator, or cut off by a body "From " line).
    if (text.find_first_not_of("\r\n") == std::string_view::npos) return;
    // What a message too large took is given back: the load goes on.
    const auto tooLarge = [&] {
      std::string().swap(Stored_);
      Message_.Clear();
      return TooLarge(Path_, base + span.Offset, span.TextEnd - span.Offset);
    };
    try {
      try {
        AddText(text, base, span);
      } catch (const std::bad_alloc&) {
        throw tooLarge();
      } catch (const EStreamError& e) {
        // The item's stream names no file: the mailbox is named instead.
        if (e.Kind() != TStreamErrorKind::OutOfMemory) throw;
        throw tooLarge();
      }
    } catch (const EStreamError& e) {
      LeftOut(e);
    }
    // One huge message must not keep its size of memory for the rest.
    if (Stored_.capacity() > 4 * kPieceSize) std::string().swap(Stored_);
    if (Thread_) Thread_->CheckBreak();
  }

  void LeftOut(const EStreamError& e) {
    if (!Items_.HandleLoadError(std::make_exception_ptr(e))) throw e;
    if (Limits_.OnLeftOut) Limits_.OnLeftOut(e);
  }

 private:
  void AddText(std::string_view text, std::int64_t base, const TMailboxSpan& span) {
    const std::int64_t key = base + span.Offset;
    // The whole text is at hand: the attachment flag is read off the
    // message's structure, not guessed from its type.
    bool attachments;
    std::unique_ptr<TMemMesgItem> item;
    if (Limits_.Texts == TMailboxTexts::Kept) {
      item = std::make_unique<TMemMesgItem>(&Items_, key);
      StoredMailboxText(text, Stored_);
      item->Stream = Texts_.Add(Stored_);
      Message_.Parse(Stored_, true);
      item->Size = static_cast<std::int64_t>(Stored_.size());
      attachments = WholeMessageAttachmentFlag(Message_.Headers(), Stored_);
    } else {
      // Nothing is stored: the header parse and the structure's scan take
      // LF and CR LF alike. A lone CR, which they do not take for a line
      // end, makes them read the stored form instead.
      const bool loneCr = HasLoneCr(text);
      if (loneCr) {
        StoredMailboxHead(text, Stored_);
        Message_.Parse(Stored_, true);
      } else {
        Message_.Parse(text, true);
      }
      const auto size = static_cast<std::int64_t>(StoredMailboxSize(text));
      if (Limits_.Texts == TMailboxTexts::InFile)
        item = std::make_unique<TMailboxFileItem>(&Items_, key, File_, base + span.TextStart, text,
                                                  size);
      else
        item = std::make_unique<TMemMesgItem>(&Items_, key);
      item->Size = size;
      attachments = WholeMessageAttachmentFlag(Message_.Headers(), [&] {
        const std::string_view body = text.substr(MailboxHeadSize(text));
        if (!loneCr) return body;
        StoredMailboxText(body, Stored_);
        return std::string_view(Stored_);
      });
    }
    item->FillFromMessage(Message_, attachments);
    Items_.AddLoaded(std::move(item));
  }

  TMemMesgItems& Items_;
  const std::shared_ptr<const TReadOnlyFile> File_;
  const std::string& Path_;
  TExtThread* Thread_;
  const TMailboxLimits& Limits_;
  TMimeMessage Message_;  // not the list's: the main thread may use that
  std::string Stored_;
  TTextChunks Texts_;
};

// Makes room for more of the message that fills the buffer, up to what the
// file still holds and the largest message; false when it may not grow.
bool GrowBuffer(std::string& buffer, std::int64_t fileLeft, std::int64_t maxMessage) {
  const auto filled = static_cast<std::int64_t>(buffer.size());
  if (filled >= maxMessage) return false;
  const std::int64_t size = std::min({2 * filled + 1, filled + fileLeft, maxMessage});
  try {
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ReadMailbox(TMemMesgItems& items, const std::string& path, TExtThread* thread,
                 const TMailboxLimits& limits) {
  // Shared with the items that read their texts from it.
  const auto opened = std::make_shared<TReadOnlyFile>();
  opened->Open(path);
  const TReadOnlyFile& file = *opened;
  const std::int64_t maxMessage =
      limits.MaxMessageBytes > 0 ? limits.MaxMessageBytes : DefaultMaxMessageBytes();
  TMailboxLoader loader(items, opened, thread, limits);
  std::string buffer(std::min<std::int64_t>(file.Size(), kPieceSize), '\0');
  std::int64_t base = 0;      // file offset of buffer[0]
  std::size_t filled = 0;     // bytes of buffer holding file bytes
  std::int64_t offset = 0;    // next file offset to read
  std::int64_t skipped = -1;  // the offset of the message being skipped, or -1
  // The file is read up to the size it had when the load began: another
  // program may keep appending to it, and the load must end.
  const std::int64_t size = file.Size();
  for (;;) {
    // A full buffer holds one message that has not ended yet.
    if (filled == buffer.size() && skipped < 0 && !GrowBuffer(buffer, size - offset, maxMessage))
      skipped = base;
    if (filled == buffer.size() && skipped >= 0) {
      // Only the end of what was read stays, behind a byte that is no line
      // end, so that a separator is found only where its context is known.
      const std::size_t keep = std::min(filled, kSkipContext);
      std::string tail = "x" + buffer.substr(filled - keep);
      base += static_cast<std::int64_t>(filled - keep) - 1;
      buffer = std::move(tail);
      filled = buffer.size();
      buffer.resize(kPieceSize);
      buffer.shrink_to_fit();
    }
    const std::int64_t want =
        std::min(static_cast<std::int64_t>(buffer.size() - filled), size - offset);
    const std::int64_t read = want > 0 ? file.ReadAt(offset, buffer.data() + filled, want) : 0;
    offset += read;
    filled += static_cast<std::size_t>(read);
    items.SetLoadProgress(offset, size);
    if (base == 0 && skipped < 0 && IsBinaryMailbox(std::string_view(buffer.data(), filled)))
      throw EStreamError(TStreamErrorKind::Stream, path,
                         "a binary mailbox (JMF6), which is not read");
    const bool atEnd = read == 0 || offset >= size;
    const std::string_view bytes(buffer.data(), filled);
    const std::size_t rest = ScanMailbox(bytes, atEnd, [&](const TMailboxSpan& span) {
      if (skipped >= 0 && span.Offset == 0) {
        // The end of the skipped message: the next separator, or the file's end.
        loader.LeftOut(TooLarge(path, skipped, base + span.TextEnd - skipped));
        skipped = -1;
        return;
      }
      if (span.TextEnd - span.Offset > maxMessage)
        loader.LeftOut(TooLarge(path, base + span.Offset, span.TextEnd - span.Offset));
      else
        loader.Add(bytes, base, span);
    });
    if (atEnd) return;
    // Only the unfinished message moves to the front; the buffer keeps its
    // size, and what lies beyond it is read over, not cleared.
    std::memmove(buffer.data(), buffer.data() + rest, filled - rest);
    base += static_cast<std::int64_t>(rest);
    filled -= rest;
  }
}

}  // namespace

void LoadMailbox(TMemMesgItems& items, const std::string& path, TExtThread* thread,
                 const TMailboxLimits& limits) {
  if (!FileExists(path)) return;
  const TMesgItems::TProgressScope progress(items);
  try {
    try {
      ReadMailbox(items, path, thread, limits);
    } catch (const std::bad_alloc&) {
      throw EStreamError(TStreamErrorKind::OutOfMemory, path);
    }
  } catch (...) {
    items.FlushLoaded();
    items.PostToView(WM_ITEMS_CHANGED);
    throw;
  }
  items.FlushLoaded();
  items.PostToView(WM_ITEMS_CHANGED);
}

TUnixMesgItems::~TUnixMesgItems() {
  FreeThread(LoadThread_, true);
}

bool TUnixMesgItems::ChangedOnDisk() const {
  return !MBoxFileName_.empty() && FileStateOf(MBoxFileName_) != Loaded_;
}

void TUnixMesgItems::SetMBoxFileName(const std::string& path) {
  if (Loading() || !FileExists(path)) return;
  Loaded_ = FileStateOf(path);
  {
    TWriteLock write(Lock());
    MBoxFileName_ = path;
  }
  Clear();
  TExtThread::Create(&LoadThread_, false, [this, path](TExtThread& thread) {
    try {
      LoadMailbox(*this, path, &thread);
    } catch (const EBreakThread&) {
      throw;
    } catch (...) {
      if (!HandleLoadError(std::current_exception())) throw;
    }
  });
}

}  // namespace quenby
