/*
 * Splits a digest message into its parts: each is printed as a numbered row with its subject,
 * written as N.eml into the --eml-dir folder when given, and all go to the mailbox file when one
 * is named. The input is registered as a source and each target is passed to RefuseTarget before
 * any file is written.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "cli/ExportTargets.h"
#include "cli/Verbs.h"
#include "platform/Errors.h"
#include "settings/WideText.h"
#include "stores/DigestParser.h"
#include "stores/UnixMesgItems.h"

namespace quenby::cli {

int RunSplitDigest(const TCommandLine& line, TPrinter& printer) {
  TMimeMessage digest;
  digest.LoadFromFile(line.Input, false);
  TMemMesgItems items;
  items.AddDigestParts(digest);
  if (!items.StatusText().empty())
    printer.Warning(line.Input + ": a message was left out: " + Utf16ToUtf8(items.StatusText()));
  if (items.Count() == 0)
    throw EStreamError(TStreamErrorKind::Stream, line.Input, "no messages of a digest in it");

  // Keys count up in the digest's order.
  std::vector<const TMesgItem*> messages;
  for (std::int32_t i = 0; i < items.Count(); ++i) messages.push_back(items.ItemAt(i));
  std::sort(messages.begin(), messages.end(), [](const TMesgItem* a, const TMesgItem* b) {
    // Keys are numbers as text; comparing them as numbers puts key 10 after 9, where text order
    // would put it before 2.
    return std::stoull(a->GetKey()) < std::stoull(b->GetKey());
  });

  TSourceFiles sources;
  sources.Add(line.Input);
  std::string dir;
  if (!line.EmlDir.empty()) {
    dir = PrepareEmlFolder(line.EmlDir, sources);
    for (std::size_t i = 0; i < messages.size(); ++i)
      sources.RefuseTarget(dir + std::to_string(i + 1) + ".eml");
  }
  if (!line.MboxFile.empty()) sources.RefuseTarget(line.MboxFile);
  // Columns are set without a header line; in JSON they key each row.
  printer.Table({"number", "subject"}, false);
  TFastMemoryStream text;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!dir.empty()) {
      // Emptied and rewound so each file holds only its own message.
      text.Clear();
      text.SetPosition(0);
      messages[i]->SaveToStream(text);
      WriteExportFile(dir + std::to_string(i + 1) + ".eml", text);
    }
    printer.Row({TField::OfInteger(static_cast<std::int64_t>(i + 1)),
                 TField::OfText(std::string(messages[i]->Subject()))});
  }
  WriteMailbox(messages, line.MboxFile);
  return 0;
}

}  // namespace quenby::cli
