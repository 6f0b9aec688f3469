#include "cli/ToolStores.h"

#include <filesystem>

#include "cli/MboxToolStore.h"
#include "cli/MesgFileToolStore.h"
#include "cli/OeToolStore.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "settings/AtcDictionary.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/WideText.h"
#include "stores/ReadOnlyFile.h"
#include "text/AdvertismentFilters.h"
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

std::string OptionsFolderFile(const TCommandLine& line, const char* name) {
  std::string file = line.OptionsDir;
  if (file.back() != '/') file += '/';
  return file + name;
}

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
    const TIniFile options(OptionsFolderFile(line, "options.ini"));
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

const TMesgItem& FindToolItem(const TToolStore& store, const TCommandLine& line) {
  const TMesgItem* item = store.Items->ItemAt(store.Items->IndexOfKey(line.Key));
  // Not a damaged file: the store holds no such message.
  if (!item) throw std::runtime_error("no message with key " + line.Key + " in " + line.Input);
  return *item;
}

TDisplayOptions ToolDisplayOptions(const TCommandLine& line) {
  TDisplayOptions display;
  display.AutoRus = AutoRusEnabled();
  // Without an options folder there is no dictionary: the greeting filter
  // alone, as the program's defaults have it.
  display.Filters = RemoveGreetings;
  if (line.OptionsDir.empty()) return display;
  const TIniFile options(OptionsFolderFile(line, "options.ini"));
  const auto flag = [&options](const char* name) {
    return options.ReadInteger("Options", name, 1) != 0;
  };
  display.DeleteDoubleReturn = flag("DeleteDoubleReturn");
  display.MarkQuote = flag("MarkQuote");
  const bool greetings = flag("GreetingFilter");
  std::int32_t level = options.ReadInteger("Options", "AdvertismentLevel", 90);
  if (level <= 10 || level > 100) level = 90;
  std::shared_ptr<const TAtcIndex> dictionary;
  const std::string file = OptionsFolderFile(line, "atcdict.txt");
  std::error_code error;
  if (flag("AdvertismentFilter") && std::filesystem::is_regular_file(file, error))
    dictionary = std::make_shared<const TAtcIndex>(ReadAtcDictionary(file));
  display.Filters = [greetings, dictionary, level](TWideLines& lines) {
    if (greetings) RemoveGreetings(lines);
    if (dictionary) RemoveAdvertisements(lines, dictionary.get(), level);
  };
  return display;
}

TToolStore OpenToolStore(const TCommandLine& line, TPrinter& printer, TLoadWatch* watch) {
  ApplyOptions(line);
  // A file that cannot be read says why here (missing, no permission, a
  // FIFO or a device), before the kinds' tests read its first bytes.
  std::error_code error;
  if (!std::filesystem::is_directory(line.Input, error)) TReadOnlyFile().Open(line.Input);
  for (const TToolStoreKind& kind : ToolStoreKinds()) {
    if (!kind.Accepts(line)) continue;
    TToolStore store{kind.Open(line, watch), &kind, {}};
    store.Report(line, printer);
    return store;
  }
  throw EStreamError(TStreamErrorKind::CannotOpen, line.Input, "not a store of a known kind");
}

}  // namespace quenby::cli
