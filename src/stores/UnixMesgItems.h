#pragma once
// A Unix mailbox (.mbox, .mbx, Eudora's included) read whole into memory
// on a worker thread, and the mailbox writer. Items are keyed by the byte
// offset of their separator line, which stays the same across loads.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/ExtThread.h"
#include "platform/Errors.h"
#include "stores/MemMesgItems.h"
#include "stores/ReadOnlyFile.h"

namespace quenby {

class TUnixMesgItems : public TMemMesgItems {
 public:
  // The file's messages are keyed by offset; pasted ones count from past
  // any offset a file can have, so no key names two messages.
  TUnixMesgItems() : TMemMesgItems(std::int64_t{1} << 62) {}
  // A running load is broken off: nothing of it outlives the list.
  ~TUnixMesgItems() override;

  const std::string& MBoxFileName() const { return MBoxFileName_; }
  // Clears the list and loads the file on a worker thread. Ignored for a
  // file that does not exist and while a load runs.
  void SetMBoxFileName(const std::string& path);
  bool Loading() const { return LoadThread_.load() != nullptr; }
  // Whether the file is another, or was written, since the list began
  // reading it: its messages' offsets, which key them, may have moved.
  bool ChangedOnDisk() const;

 private:
  TThreadRef LoadThread_{nullptr};
  std::string MBoxFileName_;  // under the write lock
  TFileState Loaded_;         // the file's when its load began; GUI thread
};

// Where a load's items find their texts.
enum class TMailboxTexts {
  Kept,    // in memory
  None,    // nowhere: a reader of the fields alone (a listing); Size is still the text's
  InFile,  // in the file, read when asked (TMailboxFileItem): a reader of each text once
};

// The largest message a load holds, who hears of messages left out, and
// where the texts are.
struct TMailboxLimits {
  // Bytes from the separator on; 0: a fifth of the machine's memory (a
  // message takes about four times its size while it is read).
  std::int64_t MaxMessageBytes = 0;
  // Each message left out, with the error naming the file and its offset.
  std::function<void(const EStreamError&)> OnLeftOut;
  // Holding the texts is most of the memory and page faults of a load.
  TMailboxTexts Texts = TMailboxTexts::Kept;
};

// Adds every message of the mailbox to items, headers parsed, each item's
// text being every line followed by CR LF. Nothing for a missing file; a
// binary mailbox of the older kind raises the stream error. A message whose
// headers cannot be read, or that is larger than the limit or than memory
// can hold, is left out (HandleLoadError, then limits.OnLeftOut) and the
// load goes on with the next; any other error ends the load, keeping what
// was read (running out of memory outside a message raises OutOfMemory).
// thread: checked for a break after each message (may be null).
void LoadMailbox(TMemMesgItems& items, const std::string& path, TExtThread* thread = nullptr,
                 const TMailboxLimits& limits = {});

// Raised by WriteMailbox for a mailbox list that is still loading; what()
// is the language file's text.
class EExportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called after each message's text was read for the mailbox, so that what
// the read skipped can be reported message by message.
using TMesgWritten = std::function<void(const TMesgItem&)>;

// Writes every item, in list order, as a mailbox file: "From sender date",
// the message, then an empty line unless the message ends with one; the
// body lines that the reader would take as separators get one more ">"
// (AppendMailboxText), so the file reads back into the same messages.
// The old file is kept as the ".~" backup and replaced through a temporary
// file, so a failure (EStreamError naming path) leaves it in place. Nothing
// for an empty path.
void WriteMailbox(const TMesgItems& items, const std::string& path,
                  const TMesgWritten& written = {});
// The same for items in the given order, which the caller keeps alive.
void WriteMailbox(const std::vector<const TMesgItem*>& items, const std::string& path,
                  const TMesgWritten& written = {});

}  // namespace quenby
