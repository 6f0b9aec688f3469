#include <stdexcept>

#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "model/FastMemoryStream.h"

namespace quenby::cli {

int RunShow(const TCommandLine& line, TPrinter& printer) {
  TToolStore store = OpenToolStore(line, printer);
  const auto& items = store.Items;
  const TMesgItem* item = items->ItemAt(items->IndexOfKey(line.Key));
  // Not a damaged file: the store holds no such message.
  if (!item) throw std::runtime_error("no message with key " + line.Key + " in " + line.Input);
  TFastMemoryStream text;
  item->SaveToStream(text);
  store.Report(line, printer);
  for (std::size_t i = 0; i < text.BlockCount(); ++i) printer.Bytes(text.Piece(i));
  return 0;
}

}  // namespace quenby::cli
