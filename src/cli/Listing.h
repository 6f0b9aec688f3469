#pragma once
// The message table that list and search print: fields and order from the
// command line, rows from a loaded collection.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Printer.h"
#include "model/mail/MesgItems.h"

namespace quenby::cli {

// A field of the list: one of the tool's own, or a mail column by its
// enumeration name without the prefix.
struct TListField {
  std::string Name;
  std::function<TField(const TMesgItem&)> Get;
};

struct TListing {
  std::vector<TListField> Fields;
  std::optional<TMailColumnType> SortColumn;
};

// --fields and --sort checked before anything is read; bad names raise
// EUsage.
TListing ListingOf(const TCommandLine& line);
// Orders the collection as the line asks and prints a header line and one
// row per message (those shown, when given).
void PrintListing(const TCommandLine& line, TPrinter& printer, const TListing& listing,
                  TMesgItems& items, const std::function<bool(const TMesgItem&)>& shown = {});

}  // namespace quenby::cli
