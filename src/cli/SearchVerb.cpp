#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "cli/Listing.h"
#include "cli/Tool.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "search/SearchIndex.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/WideText.h"

namespace quenby::cli {

int RunSearch(const TCommandLine& line, TPrinter& printer) {
  const TListing listing = ListingOf(line);
  TSearchQuery query;
  try {
    query = ParseSearchQuery(line.Query);
  } catch (const ESearchQuery& e) {
    throw EUsage(line.Verb, e.what());
  }
  // The store is listed on a thread of its own while the index reads the
  // messages listed so far: the two share the machine's cores.
  std::optional<TToolStore> store;
  TLoadWatch watch;  // holds references to the store's messages: goes first
  // Joined on every way out: it uses the locals above.
  std::jthread loader([&] {
    try {
      store.emplace(OpenToolStore(line, printer, &watch));
      watch.End();
    } catch (...) {
      watch.End(std::current_exception());
    }
  });
  TMesgItems* items = watch.WaitBegin();
  if (!items) {
    watch.Mesgs.Drain();  // raises why the opening failed
    // An update beside a load that handed nothing over would drop every row.
    throw std::logic_error("the store's load was not watched");
  }
  TIndexSearch found;
  {
    TSearchIndex index(watch.StorePath());
    try {
      found = index.UpdateAndFind(*items, watch.Mesgs, query);
    } catch (const ESearchQuery& e) {
      throw EUsage(line.Verb, e.what());
    }
  }
  loader.join();
  watch.Mesgs.Drain();  // an update that ended early has not raised the load's error
  // What reading the messages' texts skipped is lost to the search too.
  store->Report(line, printer);
  if (found.Update.Unreadable > 0)
    printer.Warning(Utf16ToUtf8(
        FormatText(LangText(lang::search::Unreadable), {TFormatArg(found.Update.Unreadable)})));
  const std::unordered_set<std::string> keys(found.Keys.begin(), found.Keys.end());
  PrintListing(line, printer, listing, *store->Items,
               [&](const TMesgItem& item) { return keys.count(item.GetKey()) > 0; });
  if (CollectionsLeftToExit()) (void)store->Items.release();
  return 0;
}

}  // namespace quenby::cli
