#include "cli/MboxToolStore.h"

#include <filesystem>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "stores/ReadOnlyFile.h"
#include "stores/UnixMesgItems.h"

namespace quenby::cli {
namespace {

bool BeginsWithSeparator(const std::string& path) {
  TReadOnlyFile file;
  file.Open(path);
  char head[5] = {};
  return file.ReadAt(0, head, sizeof head) == sizeof head &&
         std::string_view(head, sizeof head) == "From ";
}

}  // namespace

bool AcceptsMailbox(const TCommandLine& line) {
  std::error_code error;
  if (std::filesystem::is_directory(line.Input, error)) return false;
  return HasExtension(line.Input, ".mbox") || HasExtension(line.Input, ".mbx") ||
         BeginsWithSeparator(line.Input);
}

std::unique_ptr<TMesgItems> OpenMailbox(const TCommandLine& line) {
  if (!line.Folder.empty()) throw EUsage(line.Verb, "--folder needs a store folder, not a mailbox");
  auto items = std::make_unique<TMemMesgItems>();
  LoadMailbox(*items, line.Input);
  return items;
}

}  // namespace quenby::cli
