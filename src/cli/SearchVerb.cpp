#include <optional>
#include <thread>
#include <unordered_set>

#include "cli/Listing.h"
#include "cli/Tool.h"
#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "search/SearchIndex.h"

namespace quenby::cli {
namespace {

// Joins the thread on every way out: it uses the caller's locals.
class TJoined {
 public:
  explicit TJoined(std::thread& thread) : Thread_(thread) {}
  ~TJoined() { Join(); }
  TJoined(const TJoined&) = delete;
  TJoined& operator=(const TJoined&) = delete;
  void Join() {
    if (Thread_.joinable()) Thread_.join();
  }

 private:
  std::thread& Thread_;
};

}  // namespace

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
  TLoadWatch watch;
  std::optional<TToolStore> store;
  std::thread loader([&] {
    try {
      store.emplace(OpenToolStore(line, printer, &watch));
      watch.End();
    } catch (...) {
      watch.End(std::current_exception());
    }
  });
  TJoined joined(loader);
  TMesgItems* items = watch.WaitBegin();
  if (!items) watch.Mesgs.Drain();  // raises why the opening failed
  std::vector<std::string> found;
  {
    TSearchIndex index(watch.StorePath());
    try {
      found = index.UpdateAndFind(*items, watch.Mesgs, query);
    } catch (const ESearchQuery& e) {
      throw EUsage(line.Verb, e.what());
    }
  }
  joined.Join();
  // What reading the messages' texts skipped is lost to the search too.
  store->Report(line, printer);
  const std::unordered_set<std::string> keys(found.begin(), found.end());
  PrintListing(line, printer, listing, *store->Items,
               [&](const TMesgItem& item) { return keys.count(item.GetKey()) > 0; });
  if (CollectionsLeftToExit()) (void)store->Items.release();
  return 0;
}

}  // namespace quenby::cli
