#include "cli/MesgFileToolStore.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "cli/ErrorText.h"
#include "stores/MesgFiles.h"

namespace quenby::cli {
namespace {

// The folder's collection with the files it left out, for the report.
class TToolMesgFiles : public TWatchedItems<TMesgFileItems> {
 public:
  TToolMesgFiles() {
    OnFileError = [this](const EStreamError& e) {
      std::lock_guard lock(Mutex);
      LeftOut.push_back(e);
    };
  }
  std::mutex Mutex;
  std::vector<EStreamError> LeftOut;
};

}  // namespace

bool AcceptsMesgFileFolder(const TCommandLine& line) {
  std::error_code error;
  return line.Folder.empty() && std::filesystem::is_directory(line.Input, error);
}

std::unique_ptr<TMesgItems> OpenMesgFileFolder(const TCommandLine& line, TLoadWatch* watch) {
  // The collection would show a folder it cannot list as an empty one.
  if (DIR* folder = ::opendir(line.Input.c_str()))
    ::closedir(folder);
  else
    throw EStreamError(TStreamErrorKind::CannotOpen, line.Input, std::strerror(errno));
  auto items = std::make_unique<TToolMesgFiles>();
  WatchLoad(watch, *items, line.Input);
  items->LoadFolder(line.Input);
  return items;
}

void ReportMesgFileFolder(TMesgItems& items, std::string_view, TPrinter& printer) {
  auto& files = static_cast<TToolMesgFiles&>(items);
  std::lock_guard lock(files.Mutex);
  for (const EStreamError& e : files.LeftOut) printer.Warning(StreamErrorText(e));
  // Each file was named; the status text would only repeat the last.
  if (!files.LeftOut.empty()) files.SetStatusText({});
  files.LeftOut.clear();
}

std::vector<std::string> MesgFileFolderSources(TMesgItems& items, const TCommandLine& line) {
  std::vector<std::string> paths{line.Input};
  for (std::int32_t i = 0; i < items.Count(); ++i)
    paths.push_back(static_cast<const TMesgFileItem*>(items.ItemAt(i))->FullPath());
  return paths;
}

}  // namespace quenby::cli
