// The small and the medium heap: one slab design with two layouts.
#include <gtest/gtest.h>

#include "TestNames.h"

#include <cstring>
#include <vector>

#include "memory/FastMemMedium.h"
#include "memory/FastMemSmall.h"

namespace quenby {
namespace {

// Picks which of the two heaps a helper call or a case works on.
enum class Heap { Small, Medium };

class SlabHeaps : public ::testing::Test {
 protected:
  // 16 gives 256 pages, shared by both heaps; each starts with one arena.
  void SetUp() override {
    ASSERT_TRUE(Pages.InitPageHeap(16));
    Small.InitSmallHeap(1);
    Medium.InitMediumHeap(1);
  }
  void* Get(Heap heap, std::size_t n) {
    return heap == Heap::Small ? Small.SmallGetMem(n) : Medium.MediumGetMem(n);
  }
  // Returns the heap's own result: 0 when a block is released, 1 when the release is refused.
  int Free(Heap heap, void* p) {
    return heap == Heap::Small ? Small.SmallFreeMem(p) : Medium.MediumFreeMem(p);
  }
  // The sub-block sizes the tests assume: 256 bytes for the small heap, 1024 for the medium one.
  static std::uintptr_t SubBlockSize(Heap heap) { return heap == Heap::Small ? 256 : 1024; }
  static std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  TPageHeap Pages;
  TFastMemSmall Small{Pages};
  TFastMemMedium Medium{Pages};
};

struct TClassCase {
  const char* Name;
  Heap Kind;
  std::size_t Request;  // the smallest request of the class
  std::size_t ClassSize;
  // Slots is the sub-block size divided by the class size, rounded down: 256 / 12 gives 21 with 4
  // bytes left over.
  std::size_t Slots;
};

class SlabClasses : public SlabHeaps, public ::testing::WithParamInterface<TClassCase> {};

// Slots follow each other at the class size, each aligned as an object of
// that size can need; the request after the last slot starts a new sub-block.
TEST_P(SlabClasses, FillOneSubBlockThenStartTheNext) {
  const TClassCase& c = GetParam();
  // x & (~x + 1) keeps the lowest set bit, the largest power of two dividing the class size,
  // capped at 16: 12 gives 4, 40 gives 8, 96 gives 16.
  const std::uintptr_t alignment = std::min<std::uintptr_t>(16, c.ClassSize & (~c.ClassSize + 1));
  std::vector<void*> blocks;
  // One more request than the slots, so the last request must open a second sub-block, right after
  // the first.
  for (std::size_t i = 0; i <= c.Slots; ++i) blocks.push_back(Get(c.Kind, c.Request));
  const std::uintptr_t base = Address(blocks[0]);
  EXPECT_EQ(base % SubBlockSize(c.Kind), 0u);
  for (std::size_t i = 0; i < c.Slots; ++i) {
    EXPECT_EQ(Address(blocks[i]), base + i * c.ClassSize) << "slot " << i;
    EXPECT_EQ(Address(blocks[i]) % alignment, 0u) << "slot " << i;
    // Each slot is filled over its whole class size with its index; reading the first bytes back
    // below shows no slot overlaps the next.
    std::memset(blocks[i], static_cast<int>(i), c.ClassSize);
  }
  EXPECT_EQ(Address(blocks[c.Slots]), base + SubBlockSize(c.Kind));
  for (std::size_t i = 0; i < c.Slots; ++i) EXPECT_EQ(*static_cast<unsigned char*>(blocks[i]), i);
  std::size_t usable = 0;
  // Resizing to exactly the class size keeps the block in place and reports the class size as
  // usable.
  const bool moves = c.Kind == Heap::Small ? Small.SmallResize(blocks[0], c.ClassSize, usable)
                                           : Medium.MediumResize(blocks[0], c.ClassSize, usable);
  EXPECT_FALSE(moves);
  EXPECT_EQ(usable, c.ClassSize);
  for (void* p : blocks) EXPECT_EQ(Free(c.Kind, p), 0);
  // With every slot freed both sub-blocks are empty, and their page goes back to the page heap.
  EXPECT_EQ(Pages.UsedPageCount(), 0u);
}

// Small classes step by 4 bytes up to 32; medium ones step by 8 up to 64 and then by 32 up to 256;
// each class starts one byte above the one before.
INSTANTIATE_TEST_SUITE_P(Slab, SlabClasses,
                         ::testing::Values(TClassCase{"Small8", Heap::Small, 1, 8, 32},
                                           TClassCase{"Small12", Heap::Small, 9, 12, 21},
                                           TClassCase{"Small16", Heap::Small, 13, 16, 16},
                                           TClassCase{"Small20", Heap::Small, 17, 20, 12},
                                           TClassCase{"Small24", Heap::Small, 21, 24, 10},
                                           TClassCase{"Small28", Heap::Small, 25, 28, 9},
                                           TClassCase{"Small32", Heap::Small, 29, 32, 8},
                                           TClassCase{"Medium40", Heap::Medium, 33, 40, 25},
                                           TClassCase{"Medium48", Heap::Medium, 41, 48, 21},
                                           TClassCase{"Medium56", Heap::Medium, 49, 56, 18},
                                           TClassCase{"Medium64", Heap::Medium, 57, 64, 16},
                                           TClassCase{"Medium96", Heap::Medium, 65, 96, 10},
                                           TClassCase{"Medium128", Heap::Medium, 97, 128, 8},
                                           TClassCase{"Medium160", Heap::Medium, 129, 160, 6},
                                           TClassCase{"Medium192", Heap::Medium, 161, 192, 5},
                                           TClassCase{"Medium224", Heap::Medium, 193, 224, 4},
                                           TClassCase{"Medium256", Heap::Medium, 225, 256, 4}),
                         test::ByName());

struct TPageCase {
  const char* Name;
  Heap Kind;
  std::size_t Request;
  // Example: the medium page serves 63 sub-blocks of 1024 bytes, one fewer than 64, which matches
  // the 1024-byte descriptor area counted in the usage test.
  std::size_t PerPage;  // sub-blocks per page times slots per sub-block
};

class SlabPages : public SlabHeaps, public ::testing::WithParamInterface<TPageCase> {};

TEST_P(SlabPages, APageServesItsSubBlocksAndGoesBackWhenEmpty) {
  const TPageCase& c = GetParam();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < c.PerPage; ++i) blocks.push_back(Get(c.Kind, c.Request));
  EXPECT_EQ(Pages.UsedPageCount(), 1u);
  // One request beyond what a page serves needs a second page, and its first slot sits at that
  // page's start; freeing that lone block returns the page at once.
  blocks.push_back(Get(c.Kind, c.Request));
  EXPECT_EQ(Pages.UsedPageCount(), 2u);
  EXPECT_EQ(Address(blocks.back()) % TPageHeap::kPageSize, 0u);
  Free(c.Kind, blocks.back());
  EXPECT_EQ(Pages.UsedPageCount(), 1u);
  blocks.pop_back();
  for (void* p : blocks) Free(c.Kind, p);
  EXPECT_EQ(Pages.UsedPageCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Slab, SlabPages,
                         ::testing::Values(TPageCase{"Small", Heap::Small, 32, 240 * 8},
                                           TPageCase{"Medium", Heap::Medium, 256, 63 * 4}),
                         test::ByName());

TEST_F(SlabHeaps, AnEntirelyFreeSubBlockServesAnotherClass) {
  // The 48-byte class takes the first sub-block, so the 40-byte slots below fill the next one, and
  // this block keeps the page in use after they are freed.
  void* keeper = Medium.MediumGetMem(48);  // keeps the page
  std::vector<void*> forty;
  for (int i = 0; i < 25; ++i) forty.push_back(Medium.MediumGetMem(40));
  const std::uintptr_t subBlock = Address(forty[0]);
  for (void* p : forty) Medium.MediumFreeMem(p);
  // Once all 25 slots are free, the sub-block is taken over by the 256-byte class; a new 40-byte
  // request then has to carve the next sub-block.
  EXPECT_EQ(Address(Medium.MediumGetMem(256)), subBlock);
  EXPECT_EQ(Address(Medium.MediumGetMem(256)), subBlock + 256);
  EXPECT_EQ(Address(Medium.MediumGetMem(40)), subBlock + 1024);  // the next one carved
  EXPECT_EQ(Pages.UsedPageCount(), 1u);
  Medium.MediumFreeMem(keeper);
}

// The measurement of where a page's bytes go: slots in use and free, the
// ends of sub-blocks no slot fills, free sub-blocks, the descriptor area.
TEST_F(SlabHeaps, UsageAccountsForEveryByteOfThePages) {
  std::vector<void*> forty;
  // 25 slots of 40 fill a sub-block and the 26th opens a second: used 1040, 24 free slots, a
  // 24-byte tail in each sub-block, and 61 free sub-blocks besides the 2 in use and the
  // descriptors.
  for (int i = 0; i < 26; ++i) forty.push_back(Medium.MediumGetMem(40));  // 25 a sub-block
  auto usage = Medium.Usage();
  EXPECT_EQ(usage.Pages, 1u);
  EXPECT_EQ(usage.Used, 26u * 40);
  EXPECT_EQ(usage.FreeSlots, 24u * 40);
  EXPECT_EQ(usage.Tails, 2u * 24);
  EXPECT_EQ(usage.FreeSubBlocks, 61u * 1024);
  EXPECT_EQ(usage.Descriptors, 1024u);
  // Once the second sub-block holds nothing, its free slots count as a free sub-block instead,
  // leaving one tail.
  Medium.MediumFreeMem(forty.back());  // its sub-block is entirely free again
  usage = Medium.Usage();
  EXPECT_EQ(usage.Used, 25u * 40);
  EXPECT_EQ(usage.FreeSlots, 0u);
  EXPECT_EQ(usage.Tails, 24u);
  EXPECT_EQ(usage.FreeSubBlocks, 62u * 1024);

  // One 12-byte request opens one small sub-block: 21 slots take 252 bytes and leave a 4-byte
  // tail, and the five parts add up to a whole page.
  void* twelve = Small.SmallGetMem(12);  // 21 slots of 12 in 256 bytes
  const auto small = Small.Usage();
  EXPECT_EQ(small.Used + small.FreeSlots + small.Tails, 256u);
  EXPECT_EQ(small.Tails, 256u - 21 * 12);
  EXPECT_EQ(small.Used + small.FreeSlots + small.Tails + small.FreeSubBlocks + small.Descriptors,
            TPageHeap::kPageSize);
  Small.SmallFreeMem(twelve);
  for (int i = 0; i < 25; ++i) Medium.MediumFreeMem(forty[i]);
  EXPECT_EQ(Medium.Usage().Pages, 0u);
}

TEST_F(SlabHeaps, TheLowestFreeSlotIsTakenAndAFullHeadMakesWay) {
  std::vector<void*> blocks;
  // 8-byte slots fill sub-blocks of 32, so blocks 0 to 31 are the first sub-block and 32 to 63 the
  // second.
  for (int i = 0; i < 64; ++i) blocks.push_back(Small.SmallGetMem(8));  // two full sub-blocks
  Small.SmallFreeMem(blocks[5]);  // the older sub-block, behind the full head
  Small.SmallFreeMem(blocks[9]);
  // The lowest free slot is handed out first: 5, then 9, with no new page taken.
  EXPECT_EQ(Small.SmallGetMem(8), blocks[5]);
  EXPECT_EQ(Small.SmallGetMem(8), blocks[9]);
  EXPECT_EQ(Pages.UsedPageCount(), 1u);
}

struct TResizeCase {
  const char* Name;
  Heap Kind;
  std::size_t From;
  std::size_t To;
  bool MustMove;
};

class SlabResize : public SlabHeaps, public ::testing::WithParamInterface<TResizeCase> {};

// A block stays only while the new size falls in its own class; a move to another class, even a
// smaller one, or into another heap means a move. The reported usable size is never below the old
// request.
TEST_P(SlabResize, StaysWhileTheClassFits) {
  const TResizeCase& c = GetParam();
  void* p = Get(c.Kind, c.From);
  std::size_t usable = 0;
  const bool moves = c.Kind == Heap::Small ? Small.SmallResize(p, c.To, usable)
                                           : Medium.MediumResize(p, c.To, usable);
  EXPECT_EQ(moves, c.MustMove);
  EXPECT_GE(usable, c.From);
}

INSTANTIATE_TEST_SUITE_P(
    Slab, SlabResize,
    ::testing::Values(TResizeCase{"MediumShrinkWithinClass", Heap::Medium, 40, 33, false},
                      TResizeCase{"MediumSameSize", Heap::Medium, 40, 40, false},
                      TResizeCase{"MediumNextClass", Heap::Medium, 40, 41, true},
                      TResizeCase{"MediumDownToSmall", Heap::Medium, 40, 32, true},
                      TResizeCase{"MediumUpToBig", Heap::Medium, 256, 257, true},
                      TResizeCase{"SmallWithinClass", Heap::Small, 8, 1, false},
                      TResizeCase{"SmallUpToMedium", Heap::Small, 8, 33, true},
                      TResizeCase{"SmallShrinkToLowerClass", Heap::Small, 32, 8, true}),
    test::ByName());

// The arena count asked for is rounded down to a power of two, at least 1 and at most 16: 3 gives
// 2, 7 gives 4, 100 gives 16, and 0 or -4 give 1.
struct TArenaCase {
  const char* Name;
  int Asked;
  int Arenas;
};

class SlabArenas : public SlabHeaps, public ::testing::WithParamInterface<TArenaCase> {};

TEST_P(SlabArenas, CountIsAPowerOfTwoUpToSixteen) {
  // Initialising again after SetUp sets a new arena count.
  Small.InitSmallHeap(GetParam().Asked);
  EXPECT_EQ(Small.ArenaCount(), GetParam().Arenas);
}

INSTANTIATE_TEST_SUITE_P(Slab, SlabArenas,
                         ::testing::Values(TArenaCase{"Three", 3, 2}, TArenaCase{"Zero", 0, 1},
                                           TArenaCase{"Negative", -4, 1},
                                           TArenaCase{"Hundred", 100, 16},
                                           TArenaCase{"Sixteen", 16, 16},
                                           TArenaCase{"Seven", 7, 4}),
                         test::ByName());

// With two arenas, requests take turns: a and b come from different pages, and c comes back to a's
// arena and takes the slot after a.
TEST_F(SlabHeaps, ArenasTakeTurnsAndBlocksGoBackToTheirOwnArena) {
  Medium.InitMediumHeap(2);
  void* a = Medium.MediumGetMem(64);
  void* b = Medium.MediumGetMem(64);
  void* c = Medium.MediumGetMem(64);
  EXPECT_NE(Address(a) / TPageHeap::kPageSize, Address(b) / TPageHeap::kPageSize);
  EXPECT_EQ(Address(c), Address(a) + 64);
  EXPECT_EQ(Pages.UsedPageCount(), 2u);
  // Freeing in a different order still returns both pages, so each block went back to the arena it
  // came from.
  for (void* p : {b, a, c}) Medium.MediumFreeMem(p);
  EXPECT_EQ(Pages.UsedPageCount(), 0u);
}

TEST_F(SlabHeaps, ASlotReleasedTwiceIsRefused) {
  void* keeper = Small.SmallGetMem(8);
  void* p = Small.SmallGetMem(8);
  EXPECT_EQ(Small.SmallFreeMem(p), 0);
  // The refused second release changes nothing, so freeing the keeper still empties the sub-block
  // and returns the page.
  EXPECT_EQ(Small.SmallFreeMem(p), 1);
  EXPECT_EQ(Small.SmallFreeMem(keeper), 0);  // the sub-block is entirely free now
  EXPECT_EQ(Pages.UsedPageCount(), 0u);
  void* again = Medium.MediumGetMem(40);
  Medium.MediumGetMem(40);
  Medium.MediumFreeMem(again);
  EXPECT_EQ(Medium.MediumFreeMem(again), 1);
  // After a refused second release, the slot is handed out only once: the next request gets it and
  // the one after gets another.
  EXPECT_EQ(Medium.MediumGetMem(40), again);
  EXPECT_NE(Medium.MediumGetMem(40), again);
}

TEST_F(SlabHeaps, NilWhenThePageHeapIsFull) {
  // Every page is taken directly, so neither heap can start a sub-block and both return nil.
  while (Pages.AllocPages(1, pcBig)) {
  }
  EXPECT_EQ(Small.SmallGetMem(8), nullptr);
  EXPECT_EQ(Medium.MediumGetMem(100), nullptr);
}

}  // namespace
}  // namespace quenby
