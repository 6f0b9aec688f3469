/*
 * Runs the attachments verb. It loads the message named by the key and reports what the read
 * skipped. Without --save it prints a name, type and size table; with --save it writes each
 * attachment's decoded part bytes into the folder.
 */
#include "cli/ExportTargets.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "model/FastMemoryStream.h"
#include "text/MimeMessage.h"

namespace quenby::cli {

int RunAttachments(const TCommandLine& line, TPrinter& printer) {
  TToolStore store = OpenToolStore(line, printer);
  TMimeMessage message;
  FindToolItem(store, line).LoadMessage(message, false);
  store.Report(line, printer, line.Key);
  const std::vector<TAttachmentInfo> attachments = MesgAttachments(message);
  if (line.SaveDir.empty()) {
    printer.Table({"name", "type", "size"}, true);
    for (const TAttachmentInfo& attachment : attachments)
      printer.Row({TField::OfText(attachment.FileName), TField::OfText(attachment.ContentType),
                   TField::OfInteger(static_cast<std::int64_t>(attachment.Size))});
    return 0;
  }
  // The store's own files are collected so that neither the folder nor any attachment path can be
  // one of them.
  const TSourceFiles sources = store.Sources(line);
  const std::string dir = PrepareEmlFolder(line.SaveDir, sources);
  // Every name is checked before the first file is written.
  for (const TAttachmentInfo& attachment : attachments)
    sources.RefuseTarget(dir + attachment.FileName);
  for (const TAttachmentInfo& attachment : attachments) {
    const std::string path = dir + attachment.FileName;
    TFastMemoryStream data;
    // Part indexes the message's parts; its bytes go into a memory stream because WriteExportFile
    // writes from one.
    const std::string& bytes = message.Parts()[attachment.Part].Data;
    data.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    WriteExportFile(path, data);
  }
  return 0;
}

}  // namespace quenby::cli
