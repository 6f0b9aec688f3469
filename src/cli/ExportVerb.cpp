/*
 * Runs the export verb. It either writes every item into one mailbox file, or names each item as a
 * drag would and refuses every target before writing any. In the second case it saves each message
 * into a reused memory stream and writes it as its own file.
 */
#include <vector>

#include "cli/ExportTargets.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgDrag.h"
#include "stores/UnixMesgItems.h"

namespace quenby::cli {

int RunExport(const TCommandLine& line, TPrinter& printer) {
  TToolStore store = OpenToolStore(line, printer);
  const auto& items = store.Items;
  const TSourceFiles sources = store.Sources(line);
  // What a message's read skipped is reported with its key, alike for both.
  const auto report = [&](const TMesgItem& item) { store.Report(line, printer, item.GetKey()); };
  if (!line.MboxFile.empty()) {
    sources.RefuseTarget(line.MboxFile);
    WriteMailbox(*items, line.MboxFile, report);
    return 0;
  }

  const std::string dir = PrepareEmlFolder(line.EmlDir, sources);
  // Named as a drag names them: repeats get a number.
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < items->Count(); ++i)
    names.push_back(items->ItemAt(i)->GetFileName());
  names = UniqueDragNames(std::move(names));
  for (std::string& name : names) {
    name.insert(0, dir);
    sources.RefuseTarget(name);
  }
  TFastMemoryStream text;
  for (std::int32_t i = 0; i < items->Count(); ++i) {
    // The stream is reused for each message, so it is emptied and rewound before the next one is
    // saved.
    text.Clear();
    text.SetPosition(0);
    items->ItemAt(i)->SaveToStream(text);
    report(*items->ItemAt(i));
    WriteExportFile(names[std::size_t(i)], text);
  }
  return 0;
}

}  // namespace quenby::cli
