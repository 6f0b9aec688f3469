/*
 * Prints one message as text: its header fields, a blank line, its body, and when it has
 * attachments a blank line and one line for each. The charset is checked before the store opens,
 * so an unknown name fails as a usage error without any load.
 */
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "text/CharsetConvert.h"
#include "text/MesgSave.h"
#include "text/MimeMessage.h"

namespace quenby::cli {

namespace {

// The charset --charset names; nothing when the line names none.
std::optional<TCharsetNumber> ChosenCharset(const TCommandLine& line) {
  if (line.Charset.empty()) return std::nullopt;
  const TCharsetNumber number = CharsetNumberOfLabel(line.Charset);
  // A number of 0 is taken as an unknown label.
  if (number == 0) throw EUsage(line.Verb, "unknown charset '" + line.Charset + "'");
  return number;
}

}  // namespace

int RunRead(const TCommandLine& line, TPrinter& printer) {
  const std::optional<TCharsetNumber> charset = ChosenCharset(line);
  TToolStore store = OpenToolStore(line, printer);
  TMimeMessage message;
  FindToolItem(store, line).LoadMessage(message, false);
  // Called after the load, so what loading the message skipped is warned about before the text is
  // printed.
  store.Report(line, printer, line.Key);
  const TMesgDisplay display = DisplayMesg(message, ToolDisplayOptions(line), charset);

  for (const std::u16string& field : MesgFieldLines(display)) printer.TextLine(WideToUtf8(field));
  printer.TextLine({});
  // The chosen body decoded with the charset and split at line ends, without the quote marks.
  if (line.RawBody) {
    for (const std::u16string& body :
         SplitWideLines(DecodeMesgBody(ChooseMesgBody(message), charset)))
      printer.TextLine(WideToUtf8(body));
  } else {
    // Two marks before every line: "> " for a quote line (the pane's
    // italics), two blanks for the others.
    for (std::size_t i = 0; i < display.Body.Lines.size(); ++i)
      printer.TextLine((display.Body.Quote[i] ? "> " : "  ") + WideToUtf8(display.Body.Lines[i]));
  }
  if (display.Attachments.empty()) return 0;
  printer.TextLine({});
  const std::string label = WideToUtf8(LangText(lang::mesg_fields::Attachment));
  for (const TAttachmentInfo& attachment : display.Attachments)
    printer.TextLine((label.empty() ? "Attachment" : label) + ": " + attachment.FileName + " (" +
                     attachment.ContentType + ", " + std::to_string(attachment.Size) + " bytes)");
  return 0;
}

}  // namespace quenby::cli
