#include "cli/MboxToolStore.h"

#include <filesystem>
#include <vector>

#include "cli/ErrorText.h"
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

// The mailbox with the messages its load left out, each named in a warning.
class TToolMailbox : public TWatchedItems<TMemMesgItems> {
 public:
  std::vector<EStreamError> LeftOut;
};

}  // namespace

bool AcceptsMailbox(const TCommandLine& line) {
  std::error_code error;
  if (std::filesystem::is_directory(line.Input, error)) return false;
  return HasExtension(line.Input, ".mbox") || HasExtension(line.Input, ".mbx") ||
         BeginsWithSeparator(line.Input);
}

std::unique_ptr<TMesgItems> OpenMailbox(const TCommandLine& line, TLoadWatch* watch) {
  if (!line.Folder.empty()) throw EUsage(line.Verb, "--folder needs a store folder, not a mailbox");
  auto items = std::make_unique<TToolMailbox>();
  TMailboxLimits limits;
  limits.OnLeftOut = [box = items.get()](const EStreamError& e) { box->LeftOut.push_back(e); };
  // A listing prints fields only; a search reads each text once.
  limits.Texts = line.Verb == TVerb::List     ? TMailboxTexts::None
                 : line.Verb == TVerb::Search ? TMailboxTexts::InFile
                                              : TMailboxTexts::Kept;
  WatchLoad(watch, *items, line.Input);
  LoadMailbox(*items, line.Input, nullptr, limits);
  return items;
}

void ReportMailbox(TMesgItems& items, std::string_view, TPrinter& printer) {
  auto& box = static_cast<TToolMailbox&>(items);
  for (const EStreamError& e : box.LeftOut) printer.Warning(StreamErrorText(e));
  // Each message was named; the status text would only repeat the last.
  if (!box.LeftOut.empty()) box.SetStatusText({});
  box.LeftOut.clear();
}

}  // namespace quenby::cli
