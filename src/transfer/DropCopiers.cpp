/*
 * Builds the two drop workers, each handing its files, handler and taken flags by value into the
 * job it gives TCopierThread. CopyFiles sends every file through a single TFileCopier, so a Yes to
 * all and the refusal said once per drop hold across the whole drop. ImportFiles resolves each
 * dropped path to a message file, reads it on the worker and runs the handler on the GUI thread
 * through RunOnGui. It offers Retry or Ignore on each failure and, for a move, trashes each
 * imported file. A taken entry is set only for a file that ended up in the folder or the store.
 */
#include "transfer/DropCopiers.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "model/FastMemoryStream.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Shell.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"

namespace quenby {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void CopyFiles(TCopierThread& thread, const std::vector<TDroppedFile>& files,
               const TTakenFiles& taken) {
  TFileCopier copier = thread.MakeFileCopier();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // lstat, so a dangling symbolic link still counts as existing and goes on to the copier.
    if (!Exists(files[i].Path)) continue;
    const TFileResult result = copier.CopyDroppedFile(files[i].Path, files[i].Name);
    // Skipped and Refused leave the entry false; the index is the file's place in the drop, so
    // taken needs one entry per file.
    if (result == TFileResult::Copied || result == TFileResult::Moved) MarkTaken(taken, i);
  }
}

// A compound file (the other kind of ".msg") is no MIME message: imported
// as one it would become a message of binary garbage.
bool IsCompoundFile(const std::string& bytes) {
  static constexpr char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // Only the first bytes are compared; a file shorter than the signature, an empty one included,
  // compares unequal and is imported.
  return bytes.compare(0, sizeof kMagic - 1, kMagic) == 0;
}

// Reads the file on the worker and hands it to handler on the GUI thread;
// the handler's failure comes back here.
void ImportOne(TCopierThread& thread, const std::string& path, const TStreamHandler& handler) {
  // The whole file is read on the worker, so the GUI thread only parses memory.
  const std::string bytes = ReadRegularFile(path);
  if (IsCompoundFile(bytes))
    throw EStreamError(TStreamErrorKind::Stream, path, "not a MIME message");
  // Shared cells keep the stream and the failure alive for the GUI call even after a break has
  // stopped the worker waiting.
  auto stream = std::make_shared<TFastMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Rewound so the handler reads from the first byte.
  stream->SetPosition(0);
  auto failure = std::make_shared<std::exception_ptr>();
  const bool done = thread.RunOnGui([stream, handler, failure] {
    try {
      handler(*stream);
    } catch (...) {
      *failure = std::current_exception();
    }
  });
  // A break before the call was answered ends the job as a cancel; the handler may still run
  // later.
  if (!done) throw EMyBreakThread();
  // The handler's exception crosses back to the worker and reaches the retry question in
  // ImportFiles.
  if (*failure) std::rethrow_exception(*failure);
}

void ImportFiles(TCopierThread& thread, const std::vector<std::string>& files,
                 const TStreamHandler& handler, const TTakenFiles& taken) {
  const TCopierCalls calls = thread.Calls();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Paths that cannot be resolved or are not message files are skipped and stay untaken.
    const std::string path = DroppedMessageFile(files[i]);
    if (path.empty()) continue;
    const std::size_t slash = path.find_last_of('/');
    thread.SetTexts({path.substr(slash + 1), path.substr(0, slash + 1), {}});
    bool imported = false;
    while (!imported) {
      // Checked before each try, so a Retry loop ends once a break is requested.
      if (thread.BreakRequested()) throw EMyBreakThread();
      try {
        ImportOne(thread, path, handler);
        imported = true;
      } catch (const EMyBreakThread&) {
        // Rethrown so that a cancel is never offered as a retriable error.
        throw;
      } catch (const std::exception& error) {
        // Ignore leaves imported false, so the file is neither marked taken nor trashed; Cancel
        // throws out of the job.
        if (!RetryAfterError(calls, CopyErrorText(error))) break;
      }
    }
    if (imported) MarkTaken(taken, i);
    // Only a message the store took leaves its folder.
    if (!imported || thread.Options().CopyKind != TCopyKind::Move) continue;
    // The resolved path is trashed, so a dropped link itself stays where it is.
    while (!DeleteToRecycleBin(path)) {
      const std::u16string text =
          FormatSectionText(lang::error::CannotDelete.Number, TLangSection::Error, {path});
      // Ignore leaves the file in its folder even though it is already marked taken.
      if (!RetryAfterError(calls, text)) break;
    }
  }
}

}  // namespace

void MarkTaken(const TTakenFiles& taken, std::size_t i) {
  // Without a vector nothing is recorded.
  if (taken) (*taken)[i] = true;
}

std::string DroppedMessageFile(const std::string& path) {
  std::error_code error;
  // canonical follows links and fails on a missing path, which gives the empty result.
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return {};
  std::string file = real.string();
  // The extension is checked on the resolved target, so a link named "x.eml" that points to
  // another file is rejected.
  if (!HasExtension(file, ".eml") && !HasExtension(file, ".msg")) return {};
  // A folder carrying the extension, or a failed check, also yields empty.
  return std::filesystem::is_regular_file(real, error) ? file : std::string();
}

TDropCopierThread::TDropCopierThread(TCopyOptions options, std::vector<TDroppedFile> files,
                                     TTakenFiles taken)
    : TCopierThread(std::move(options),
                    [files = std::move(files), taken = std::move(taken)](TCopierThread& thread) {
                      // The files and flags live in the job's captures until the base joins the
                      // worker.
                      CopyFiles(thread, files, taken);
                    }) {}

TDropCopierThreadToStream::TDropCopierThreadToStream(TCopyOptions options,
                                                     std::vector<std::string> files,
                                                     TStreamHandler handler, TTakenFiles taken)
    : TCopierThread(std::move(options), [files = std::move(files), handler = std::move(handler),
                                         taken = std::move(taken)](TCopierThread& thread) {
        ImportFiles(thread, files, handler, taken);
      }) {}

}  // namespace quenby
