/*
 * Writes one message's stored text verbatim to standard output, piece by piece from a memory
 * stream, after warning of what loading skipped.
 */
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "model/FastMemoryStream.h"

namespace quenby::cli {

int RunShow(const TCommandLine& line, TPrinter& printer) {
  TToolStore store = OpenToolStore(line, printer);
  TFastMemoryStream text;
  FindToolItem(store, line).SaveToStream(text);
  store.Report(line, printer);
  for (std::size_t i = 0; i < text.BlockCount(); ++i) printer.Bytes(text.Piece(i));
  return 0;
}

}  // namespace quenby::cli
