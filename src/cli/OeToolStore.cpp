/*
 * Opens an Outlook Express folder file for the collection verbs, either named directly or found
 * inside a store folder by its --folder name through the store's folder list. The file is opened
 * once as a message file to check its type before the watched collection reads it, so a wrong kind
 * of file fails before any load begins. The report turns the problems the read collected into
 * warnings with their offsets, and the sources are the one folder file that was read.
 */
#include "cli/OeToolStore.h"

#include <filesystem>

#include "cli/DbxSession.h"
#include "platform/CaseFold.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "platform/Paths.h"
#include "stores/MesgOeItems.h"
#include "stores/StoreFolder.h"

namespace quenby::cli {
namespace {

// An error from the file system counts as not a directory.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The folder file of the folder named name (ignoring case) in the store.
std::string FolderFileOf(const std::string& storePath, const std::string& name) {
  TStoreFolder store(storePath);
  const std::string list = store.Resolve(kFoldersFileName);
  if (list.empty())
    throw EStreamError(TStreamErrorKind::CannotOpen, store.Path() + std::string(kFoldersFileName),
                       "no folder list in the store folder");
  TOEFile file;
  OpenDbx(file, list, TDbxFileType::Folders);
  std::unique_ptr<Toe5_FolderInfo> found;
  // The first folder whose name, converted from the legacy code page, equals name without regard
  // to case is kept; later matches are ignored.
  file.OnFolder = [&](std::unique_ptr<Toe5_FolderInfo> f) {
    if (!found && SameTextUtf8(LegacyToUtf8(f->FolderName), name)) found = std::move(f);
  };
  file.ReadTree();
  if (!found) throw EStreamError(TStreamErrorKind::Stream, list, "no folder named '" + name + "'");
  // An empty file name means the folder keeps no messages of its own.
  if (found->FolderFile.empty())
    throw EStreamError(TStreamErrorKind::Stream, list,
                       "the folder '" + name + "' has no messages of its own");
  const std::string path = store.ResolveLegacy(found->FolderFile);
  if (path.empty())
    throw EStreamError(TStreamErrorKind::CannotOpen, store.Path() + LegacyToUtf8(found->FolderFile),
                       "no such file");
  return path;
}

}  // namespace

bool AcceptsOeStore(const TCommandLine& line) {
  // A directory is accepted only when it holds the folder list; any other path only by its .dbx
  // extension.
  if (IsDirectory(line.Input)) return !TStoreFolder(line.Input).Resolve(kFoldersFileName).empty();
  return HasExtension(line.Input, ".dbx");
}

std::unique_ptr<TMesgItems> OpenOeStore(const TCommandLine& line, TLoadWatch* watch) {
  std::string path = line.Input;
  if (IsDirectory(path)) {
    if (line.Folder.empty()) throw EUsage(line.Verb, "a store folder needs --folder NAME");
    path = FolderFileOf(path, line.Folder);
  } else if (!line.Folder.empty()) {
    throw EUsage(line.Verb, "--folder needs a store folder, not a folder file");
  }
  {
    // Opened only to check the file's type; the scope closes it before the collection reads the
    // same file.
    TOEFile check;
    OpenDbx(check, path, TDbxFileType::Messages);
  }
  auto items = std::make_unique<TWatchedItems<TMesgOeItems>>();
  WatchLoad(watch, *items, path);
  items->ReadFile(path);
  return items;
}

void ReportOeStore(TMesgItems& items, std::string_view key, TPrinter& printer) {
  // With --folder the offsets are the folder file's, not the store folder's.
  auto& oe = static_cast<TMesgOeItems&>(items);
  // With no key the warnings carry no message part.
  const std::string message = key.empty() ? "" : " (message " + std::string(key) + ")";
  for (const auto& p : oe.TakeProblems())
    printer.Warning(oe.LoadedFileName() + " at offset " + std::to_string(p.Offset) + message +
                    ": " + p.What);
}

std::vector<std::string> OeStoreSources(TMesgItems& items, const TCommandLine&) {
  return {static_cast<TMesgOeItems&>(items).LoadedFileName()};
}

}  // namespace quenby::cli
