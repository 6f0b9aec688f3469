#include <unordered_set>

#include "cli/Listing.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "search/SearchIndex.h"

namespace quenby::cli {

int RunSearch(const TCommandLine& line, TPrinter& printer) {
  const TListing listing = ListingOf(line);
  TSearchQuery query;
  try {
    query = ParseSearchQuery(line.Query);
  } catch (const ESearchQuery& e) {
    throw EUsage(line.Verb, e.what());
  }
  TToolStore store = OpenToolStore(line, printer);
  TSearchIndex index(store.StorePath(line));
  std::vector<std::string> found;
  try {
    found = index.UpdateAndFind(*store.Items, query);
  } catch (const ESearchQuery& e) {
    throw EUsage(line.Verb, e.what());
  }
  // What reading the messages' texts skipped is lost to the search too.
  store.Report(line, printer);
  const std::unordered_set<std::string> keys(found.begin(), found.end());
  PrintListing(line, printer, listing, *store.Items,
               [&](const TMesgItem& item) { return keys.count(item.GetKey()) > 0; });
  return 0;
}

}  // namespace quenby::cli
