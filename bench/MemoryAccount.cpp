// Where the memory of a mailbox list goes while it loads, on the memory
// manager or on glibc (QUENBY_SYSTEM_ALLOCATOR=1), for
// bench/manager-memory.sh:
//   bench_memory_account FILE.mbox
// Loads the mailbox as `quenby list` does (fields only, ordered by
// subject). At every merge of a batch into the list the view hears of, the
// process's anonymous memory is read; at the largest (the peak, which lies
// at the load's end) it prints "name bytes" lines: that memory, glibc's
// heap (in use, free, mapped) and, on the manager, each heap's pages by
// what fills them.
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "memory/FastMemoryInstall.h"
#include "stores/UnixMesgItems.h"

namespace {

using quenby::TPageHeap;

struct TAccount {
  long long Anonymous = 0;
  struct mallinfo2 Glibc {};
  quenby::TFastMemSmall::TUsage Small;
  quenby::TFastMemMedium::TUsage Medium;
  quenby::TFastMemBig::TUsage Big;
};

long long AnonymousBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;  // in kB
  return 0;
}

TAccount Take() {
  TAccount account;
  account.Anonymous = AnonymousBytes();
  account.Glibc = mallinfo2();
  if (quenby::TFastMemory* manager = quenby::InstalledFastMemory()) {
    account.Small = manager->SmallHeap().Usage();
    account.Medium = manager->MediumHeap().Usage();
    account.Big = manager->BigHeap().Usage();
  }
  return account;
}

// Keeps the account of the largest anonymous memory seen at a merge.
class TPeakView : public quenby::IItemsView {
 public:
  const TAccount& Peak() const { return Peak_; }
  void PostNotification(int) override {}
  void SendNotification(int, std::shared_ptr<quenby::TSendCompletion> completion) override {
    completion->Done();
  }
  void SetItemCount(std::int32_t) override { Sample(); }
  void PostItemCount(std::int32_t) override { Sample(); }
  void PostFullRefresh() override {}
  void PostRepaintVisible() override {}
  void ItemRemoved(const quenby::TVirtItem*) override {}

 private:
  void Sample() {
    if (AnonymousBytes() > Peak_.Anonymous) Peak_ = Take();
  }
  TAccount Peak_;
};

void Print(const std::string& name, std::size_t bytes) {
  std::printf("%-24s %zu\n", name.c_str(), bytes);
}

template <class TUsage>
void PrintSlab(const std::string& heap, const TUsage& usage) {
  Print(heap + ".pages", usage.Pages * TPageHeap::kPageSize);
  Print(heap + ".used", usage.Used);
  Print(heap + ".free_slots", usage.FreeSlots);
  Print(heap + ".sub_block_ends", usage.Tails);
  Print(heap + ".free_sub_blocks", usage.FreeSubBlocks);
  Print(heap + ".descriptors", usage.Descriptors);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_memory_account FILE.mbox\n");
    return 2;
  }
  quenby::TMemMesgItems items;
  TPeakView view;
  items.View().Attach(&view);
  quenby::TMailboxLimits limits;
  limits.Texts = quenby::TMailboxTexts::None;
  quenby::LoadMailbox(items, argv[1], nullptr, limits);
  items.View().Detach();
  const TAccount& peak = view.Peak();
  Print("messages", static_cast<std::size_t>(items.Count()));
  Print("anonymous", static_cast<std::size_t>(peak.Anonymous));
  Print("glibc.in_use", peak.Glibc.uordblks);
  Print("glibc.free", peak.Glibc.fordblks);
  Print("glibc.mapped", peak.Glibc.hblkhd);
  if (!quenby::InstalledFastMemory()) return 0;
  PrintSlab("small", peak.Small);
  PrintSlab("medium", peak.Medium);
  Print("big.pages", peak.Big.Pages * TPageHeap::kPageSize);
  Print("big.run_pages", peak.Big.RunPages * TPageHeap::kPageSize);
  Print("big.used", peak.Big.Used);
  Print("big.free", peak.Big.Free);
  return 0;
}
