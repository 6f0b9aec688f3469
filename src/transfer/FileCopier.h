#pragma once
// Copying and moving dropped files into a folder, one file at a time, on
// the copier's worker thread. Nothing the user had is ever lost on the
// way:
// - a target is written to a temporary file in the target folder and
//   renamed over the old one only when complete, so a cancel, a failure
//   or an Ignore leaves the old target whole and no partial file;
// - the source is read until end of file (a short read is not the end);
// - a move deletes its source only after a complete, flushed copy;
// - a file dropped onto itself is refused, never truncated.
// The questions are callbacks: the worker's owner asks them on the GUI
// thread and answers back.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include <sys/types.h>

namespace quenby {

enum class TCopyKind : std::uint8_t { Copy = 0, Move = 1 };

struct TCopyOptions {
  std::string TargetDir;
  bool OverwriteAll = false;  // set by the answer Yes to all
  TCopyKind CopyKind = TCopyKind::Copy;
};

enum class TOverwriteAnswer { Yes, YesToAll, Ignore, Cancel };
enum class TErrorAnswer { Retry, Ignore, Cancel };

// Reads up to size bytes like read(2). Tests replace it to read short or
// fail part-way.
using TReadFunction = std::function<ssize_t(int fd, char* data, std::size_t size)>;

struct TCopierCalls {
  // target is the full path of the existing file.
  std::function<TOverwriteAnswer(const std::string& target)> AskOverwrite;
  // text is the language file's "%s:/n%s" of the error's kind and message.
  std::function<TErrorAnswer(const std::u16string& text)> AskError;
  // A drop onto the folder it came from: the "Error" text and the folder.
  std::function<void(const std::u16string& text, const std::string& folder)> Refuse;
  // Before each file, for the dialog's texts; may be empty.
  std::function<void(const std::string& source, const std::string& target, std::int64_t size)>
      FileStarted;
  TReadFunction Read;  // empty: ::read
};

// Ends the whole job: the user cancelled, in a question or by the break
// flag. Any partial target is already removed when it is raised.
class EMyBreakThread : public std::exception {
 public:
  const char* what() const noexcept override { return "copy cancelled"; }
};

// The question text for a failed copy or import: the "Error" text of the
// stream error's kind ("%s:/n%s"), then where and why; else the message.
std::u16string CopyErrorText(const std::exception& error);

// Asks the error question: true for Retry, false for Ignore; raises
// EMyBreakThread on Cancel.
bool RetryAfterError(const TCopierCalls& calls, const std::u16string& text);

// Bytes of the current file copied so far and its size; written by the
// worker, read by the GUI thread.
struct TCopyCounters {
  std::atomic<std::int64_t> Done{0};
  std::atomic<std::int64_t> Size{0};
};

enum class TFileResult { Copied, Moved, Skipped, Refused };

class TFileCopier {
 public:
  // breakRequested is checked before each file and between blocks; the
  // counters are the copier's own unless given (they must outlive it).
  TFileCopier(TCopyOptions options, TCopierCalls calls, const std::atomic<bool>& breakRequested,
              TCopyCounters* counters = nullptr);

  // Copies or moves (by the options) source into the target folder under
  // name, or under the source's own name when name is empty. Raises
  // EMyBreakThread on Cancel.
  TFileResult CopyDroppedFile(const std::string& source, const std::string& name = {});

  TFileResult CopyWithRetry(const std::string& source, const std::string& target);
  TFileResult MoveOneFile(const std::string& source, const std::string& target);

  const TCopyOptions& Options() const { return Options_; }
  // Read by the GUI thread while the worker copies.
  std::int64_t DoneBytes() const { return Counters_->Done.load(std::memory_order_relaxed); }
  std::int64_t CurrentSize() const { return Counters_->Size.load(std::memory_order_relaxed); }

 private:
  enum class TAsk { Overwrite, Asked };
  TFileResult CopyWithRetry(const std::string& source, const std::string& target, TAsk ask,
                            bool flush);
  void CopyOneFile(const std::string& source, const std::string& target, bool flush);
  // False when the file is to be skipped; raises EMyBreakThread on Cancel.
  bool MayOverwrite(const std::string& target);
  bool RefuseSameFile(const std::string& source, const std::string& target);
  // True for Retry, false for Ignore; raises EMyBreakThread on Cancel.
  bool RetryAfter(const std::u16string& text);
  bool DeleteWithRetry(const std::string& path);
  void CheckBreak() const;

  TCopyOptions Options_;
  TCopierCalls Calls_;
  const std::atomic<bool>& BreakRequested_;
  bool Refused_ = false;
  TCopyCounters OwnCounters_;
  TCopyCounters* Counters_;
};

}  // namespace quenby
