#include "cli/ToolStores.h"

#include <filesystem>

#include "cli/MboxToolStore.h"
#include "cli/MesgFileToolStore.h"
#include "cli/OeToolStore.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/WideText.h"
#include "stores/ReadOnlyFile.h"
#include "text/CharsetConvert.h"

namespace quenby::cli {
namespace {

const TToolStoreKind kKinds[] = {
    {"Outlook Express", AcceptsOeStore, OpenOeStore, ReportOeStore, OeStoreSources},
    {"Unix mailbox", AcceptsMailbox, OpenMailbox, ReportMailbox},
    // After the store folder: a folder holding a folder list is a store.
    {"message files", AcceptsMesgFileFolder, OpenMesgFileFolder, ReportMesgFileFolder,
     MesgFileFolderSources},
};

// The tool runs with the program's defaults unless the line says otherwise;
// an options folder gives its stored AutoRus.
void ApplyOptions(const TCommandLine& line) {
  bool autoRus = line.AutoRus;
  if (!line.OptionsDir.empty()) {
    // A mistyped folder must not quietly give the defaults; a folder without
    // options.ini does, as for a program that never saved its options.
    std::error_code error;
    if (!std::filesystem::is_directory(line.OptionsDir, error))
      throw EUsage(line.Verb, "no options folder '" + line.OptionsDir + "'");
    std::string file = line.OptionsDir;
    if (file.back() != '/') file += '/';
    file += "options.ini";
    const TIniFile options(file);
    autoRus = autoRus || options.ReadInteger("Options", "AutoRus", 0) != 0;
  }
  if (!line.LegacyCodePage.empty() && !IsConverterAvailable(line.LegacyCodePage))
    throw EUsage(line.Verb, "unknown code page '" + line.LegacyCodePage + "'");
  SetLegacyCodePage(line.LegacyCodePage);
  SetAutoRusEnabled(autoRus);
}

}  // namespace

std::span<const TToolStoreKind> ToolStoreKinds() {
  return kKinds;
}

void TToolStore::Report(const TCommandLine& line, TPrinter& printer, std::string_view key) {
  if (Kind->Report) Kind->Report(*Items, key, printer);
  const std::u16string status = Items->StatusText();
  if (!status.empty() && status != ReportedStatus)
    printer.Warning(line.Input + ": " + Utf16ToUtf8(status));
  ReportedStatus = status;
}

TSourceFiles TToolStore::Sources(const TCommandLine& line) {
  TSourceFiles sources;
  if (!Kind->Sources)
    sources.Add(line.Input);
  else
    for (const std::string& path : Kind->Sources(*Items, line)) sources.Add(path);
  return sources;
}

std::string TToolStore::StorePath(const TCommandLine& line) {
  return Kind->Sources ? Kind->Sources(*Items, line).front() : line.Input;
}

TToolStore OpenToolStore(const TCommandLine& line, TPrinter& printer) {
  ApplyOptions(line);
  // A file that cannot be read says why here (missing, no permission, a
  // FIFO or a device), before the kinds' tests read its first bytes.
  std::error_code error;
  if (!std::filesystem::is_directory(line.Input, error)) TReadOnlyFile().Open(line.Input);
  for (const TToolStoreKind& kind : ToolStoreKinds()) {
    if (!kind.Accepts(line)) continue;
    TToolStore store{kind.Open(line), &kind, {}};
    store.Report(line, printer);
    return store;
  }
  throw EStreamError(TStreamErrorKind::CannotOpen, line.Input, "not a store of a known kind");
}

}  // namespace quenby::cli
