#include "app/ExplorerStores.h"
#include "stores/MemMesgItems.h"
#include "stores/UnixMesgItems.h"

namespace quenby {

namespace {

class TMboxExplorerStore : public TExplorerStore {
 public:
  std::unique_ptr<TMesgItems> MakeCollection() override {
    return std::make_unique<TUnixMesgItems>();
  }
  std::string LocationKey() const override { return "MBoxFileName"; }
  std::string Location(TMesgItems& items) const override {
    return static_cast<TUnixMesgItems&>(items).MBoxFileName();
  }
  TTreeChange SetLocation(TMesgItems& items, const std::string& path) override {
    static_cast<TUnixMesgItems&>(items).SetMBoxFileName(path);
    return TTreeChange::Keep;
  }
  bool Loading(TMesgItems& items) const override {
    return static_cast<TUnixMesgItems&>(items).Loading();
  }
  TSearchSource SearchSource(TMesgItems& items) const override {
    const std::string path = Location(items);
    if (path.empty()) return {};
    // The hits are keyed by offset: a mailbox another program rewrote since
    // the list read it is read again, or the hits would name other rows.
    auto& shown = static_cast<TUnixMesgItems&>(items);
    if (!shown.Loading() && shown.ChangedOnDisk()) shown.SetMBoxFileName(path);
    return {path, [path](TExtThread& thread) {
              auto box = std::make_unique<TMemMesgItems>();
              // The index reads each text once: the window holds them already.
              TMailboxLimits limits;
              limits.Texts = TMailboxTexts::InFile;
              LoadMailbox(*box, path, &thread, limits);
              return std::unique_ptr<TMesgItems>(std::move(box));
            }};
  }
  std::u16string OpenFilterKey() const override { return u"mbx"; }
};

class TMemExplorerStore : public TExplorerStore {
 public:
  std::unique_ptr<TMesgItems> MakeCollection() override {
    return std::make_unique<TMemMesgItems>();
  }
  void AddDigest(TMesgItems& items, TMesgItem* digest) override {
    static_cast<TMemMesgItems&>(items).SplitDigest(digest);
  }
};

}  // namespace

std::unique_ptr<TExplorerStore> MakeMboxExplorerStore() {
  return std::make_unique<TMboxExplorerStore>();
}

std::unique_ptr<TExplorerStore> MakeMemExplorerStore() {
  return std::make_unique<TMemExplorerStore>();
}

}  // namespace quenby
