#pragma once
// The stores that the collection verbs (list, show, export) read, one kind
// a row: the first kind that accepts the command line opens it.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ExportTargets.h"
#include "cli/LoadWatch.h"
#include "cli/Printer.h"
#include "model/mail/MesgItems.h"
#include "text/MesgDisplay.h"

namespace quenby::cli {

struct TToolStoreKind {
  std::string_view Name;
  bool (*Accepts)(const TCommandLine&);
  // The collection loaded to the end; raises EStreamError. A watch, when
  // given, is told of the collection before its load and of each batch.
  std::unique_ptr<TMesgItems> (*Open)(const TCommandLine&, TLoadWatch*);
  // Optional: prints, as warnings, what the store skipped since the last
  // call; key names the message read meanwhile (empty during the load).
  void (*Report)(TMesgItems&, std::string_view key, TPrinter&) = nullptr;
  // Optional: the files and folders the collection reads (empty: the input).
  std::vector<std::string> (*Sources)(TMesgItems&, const TCommandLine&) = nullptr;
};

std::span<const TToolStoreKind> ToolStoreKinds();

// A collection opened by its kind.
struct TToolStore {
  std::unique_ptr<TMesgItems> Items;
  const TToolStoreKind* Kind;
  // The collection's status text (once) and the kind's own warnings; key as
  // for the kind's Report.
  void Report(const TCommandLine& line, TPrinter& printer, std::string_view key = {});
  // Every file and folder the collection reads.
  TSourceFiles Sources(const TCommandLine& line);
  std::u16string ReportedStatus;
};

// Sets the options the line names (or the program's defaults), then opens
// line.Input with the first kind that accepts it and reports what it
// skipped. Raises EStreamError, also for an input no kind accepts.
TToolStore OpenToolStore(const TCommandLine& line, TPrinter& printer, TLoadWatch* watch = nullptr);

// The message whose key the line names; raises std::runtime_error when the
// store holds none.
const TMesgItem& FindToolItem(const TToolStore& store, const TCommandLine& line);

// How the pane would show a message: the program's defaults, or what the
// options folder of --options stores. Call after OpenToolStore.
TDisplayOptions ToolDisplayOptions(const TCommandLine& line);

}  // namespace quenby::cli
