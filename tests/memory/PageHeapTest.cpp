/*
 * Tests the page heap, which hands out runs of fixed-size pages from one region, tags each page
 * with a class, and commits or decommits memory by groups of pages. Lay builds a known pattern of
 * used and free pages, and the parameterised cases then check which first page a first-fit request
 * takes and how many groups end up committed. Other tests fill the whole region, check how the
 * region is sized, and check that an emptied group is decommitted and that a lone freed page loses
 * its memory. They also cover the search hint, class and bounds queries, the assertion on pcFree,
 * and a long random comparison with a plain first-fit model.
 */
#include <gtest/gtest.h>

#include "TestNames.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "memory/MemoryAssertion.h"
#include "memory/PageHeap.h"

namespace quenby {
namespace {

constexpr std::size_t kPage = TPageHeap::kPageSize;

// Maps a returned pointer to its page index, with nil mapped to -1 so the cases can state an
// expected failure as a number.
std::ptrdiff_t PageOf(const TPageHeap& heap, const void* p) {
  return p ? static_cast<std::ptrdiff_t>(heap.PageIndex(p)) : -1;
}

// Takes the pages of a layout ('#' in use, '.' free) from an empty heap.
void Lay(TPageHeap& heap, const std::string& layout) {
  // On an empty heap first fit hands out pages 0, 1, 2 in order, so page i stands for character i;
  // the free pages are returned only after all are taken so the gaps stay where the layout puts
  // them.
  for (std::size_t i = 0; i < layout.size(); ++i) ASSERT_NE(heap.AllocPages(1, pcBig), nullptr);
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (layout[i] == '.') heap.FreePages(heap.PageAddress(i), 1);
}

// Layout gives pages 0 onward before the request; the pages after it are untouched and free.
struct TRunCase {
  std::string Name;
  std::string Layout;
  std::size_t Count;
  std::ptrdiff_t Page;  // -1: nil
  std::size_t Groups;   // committed afterwards
};

class PageRuns : public ::testing::TestWithParam<TRunCase> {};

TEST_P(PageRuns, TakeTheFirstFitAndCommitTheirGroups) {
  const TRunCase& c = GetParam();
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(4));  // 64 pages, 8 groups
  Lay(heap, c.Layout);
  // The run is taken as pcMedium while Lay takes pcBig, so the class check below can tell the new
  // run's pages from the laid ones.
  void* p = heap.AllocPages(c.Count, pcMedium);
  EXPECT_EQ(PageOf(heap, p), c.Page);
  EXPECT_EQ(heap.CommittedGroupCount(), c.Groups);
  if (p) {
    for (std::size_t i = 0; i < c.Count; ++i)
      EXPECT_EQ(heap.PageClassOf(static_cast<char*>(p) + i * kPage + 1), pcMedium);
    // Writing every byte of the run shows all its pages are committed read-write; a page in an
    // uncommitted group would fault here.
    std::memset(p, 0xA5, c.Count * kPage);  // committed read-write
  }
}

// 64 characters alternating used and free across the whole 64-page region: 32 pages are free but
// no two are adjacent.
std::string Alternating() {
  std::string s;
  for (int i = 0; i < 32; ++i) s += "#.";
  return s;
}

// Groups here are 8 pages. Example: "#######" with 4 takes pages 7 to 10, which touch groups 0 and
// 1, so 2 groups are committed; "#" with 20 takes pages 1 to 20, over groups 0 to 2, so 3.
INSTANTIATE_TEST_SUITE_P(
    PageHeap, PageRuns,
    ::testing::Values(TRunCase{"OnePageCommitsTheFirstGroup", "", 1, 0, 1},
                      TRunCase{"RunReachesIntoAGroupWithNothingInUse", "#######", 4, 7, 2},
                      TRunCase{"ShortGapsArePassedOver", "#.#..#...#", 3, 6, 2},
                      TRunCase{"RunInsideOneByte", "#..##...##", 3, 5, 2},
                      TRunCase{"HighFreePagesStartARun", "######..####", 4, 12, 2},
                      TRunCase{"LowFreePagesCompleteARun", "#####.....######", 5, 5, 2},
                      TRunCase{"RunLongerThanTheGapTakesLaterPages", "#####.....######", 6, 16, 3},
                      TRunCase{"RunOverWholeBytes", "#", 20, 1, 3},
                      TRunCase{"EnoughFreePagesButNoRun", Alternating(), 2, -1, 8},
                      TRunCase{"MoreThanTheRegion", "", 65, -1, 0}),
    test::ByName());

// 256 gives 4096 pages, handed out one by one from index 0; once the region is full both a single
// page and a two-page run fail.
TEST(PageHeap, ServesEveryPageOfTheRegionAndThenNil) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(256));
  ASSERT_EQ(heap.PageCount(), 4096u);
  for (std::size_t i = 0; i < 4096; ++i)
    ASSERT_EQ(PageOf(heap, heap.AllocPages(1, pcSmall)), static_cast<std::ptrdiff_t>(i));
  EXPECT_EQ(heap.AllocPages(1, pcSmall), nullptr);
  EXPECT_EQ(heap.AllocPages(2, pcSmall), nullptr);
  EXPECT_EQ(heap.UsedPageCount(), 4096u);
  // Returning every pcSmall page also decommits every group.
  heap.FreeAllPages(pcSmall);
  EXPECT_EQ(heap.UsedPageCount(), 0u);
  EXPECT_EQ(heap.CommittedGroupCount(), 0u);
}

// 5 yields the same 64 pages that 4 does, so the region is a whole number of two-megabyte units;
// asking for 1 is refused.
TEST(PageHeap, RegionIsWholeTwoMegabytes) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(5));
  EXPECT_EQ(heap.PageCount(), 64u);
  EXPECT_EQ(heap.RegionStart() % kPage, 0u);
  EXPECT_FALSE(heap.InitPageHeap(1));
}

// The page is the only one in use in its group, so freeing it decommits the group; first fit then
// returns the same address.
TEST(PageHeap, ReturningTheLastPageOfAGroupDecommitsIt) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(2));
  auto* p = static_cast<unsigned char*>(heap.AllocPages(1, pcBig));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.CommittedGroupCount(), 1u);
  std::memset(p, 0xFF, kPage);
  heap.FreePages(p, 1);
  EXPECT_EQ(heap.CommittedGroupCount(), 0u);
  // Decommitted memory comes back zeroed.
  ASSERT_EQ(heap.AllocPages(1, pcBig), p);
  // The 0xFF written before the free is gone: both ends read zero.
  EXPECT_EQ(p[0] | p[kPage - 1], 0);
}

// A group in which any page stays in use is never decommitted; a long-lived
// list's heap then held every page it had ever freed.
TEST(PageHeap, AFreedPageGivesItsMemoryBackWhileItsGroupStaysCommitted) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(2));
  auto* kept = static_cast<unsigned char*>(heap.AllocPages(1, pcBig));
  auto* freed = static_cast<unsigned char*>(heap.AllocPages(1, pcBig));
  ASSERT_NE(freed, nullptr);
  std::memset(kept, 0xAA, kPage);
  std::memset(freed, 0xFF, kPage);
  heap.FreePages(freed, 1);
  EXPECT_EQ(heap.CommittedGroupCount(), 1u);
  // mincore fills one byte per system page, and its low bit set means resident, so every system
  // page inside the freed heap page must have been released.
  std::vector<unsigned char> resident(kPage / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  ASSERT_EQ(mincore(freed, kPage, resident.data()), 0);
  for (const unsigned char r : resident) EXPECT_EQ(r & 1, 0);
  // The neighbouring page in the same group keeps its contents at both ends.
  EXPECT_EQ(kept[0] & kept[kPage - 1], 0xAA);
  ASSERT_EQ(heap.AllocPages(1, pcBig), freed);
  // Taking the page again gives zero-filled memory, not the 0xFF written before.
  EXPECT_EQ(freed[0] | freed[kPage - 1], 0);
}

// Hint is where the next search starts: after ten pages it is 10; freeing page 4 lowers it to 4;
// taking page 4 moves it to 5, and the next search passes over the used pages 5 to 9 and returns
// 10.
TEST(PageHeap, HintFollowsTakenAndReturnedPages) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(2));
  for (int i = 0; i < 10; ++i) heap.AllocPages(1, pcSmall);
  EXPECT_EQ(heap.Hint(), 10u);
  heap.FreePages(heap.PageAddress(4), 1);
  EXPECT_EQ(heap.Hint(), 4u);
  EXPECT_EQ(PageOf(heap, heap.AllocPages(1, pcSmall)), 4);
  EXPECT_EQ(heap.Hint(), 5u);
  EXPECT_EQ(PageOf(heap, heap.AllocPages(1, pcSmall)), 10);
  EXPECT_EQ(heap.Hint(), 11u);
  while (heap.AllocPages(1, pcSmall)) {
  }
  EXPECT_EQ(heap.Hint(), heap.PageCount());  // a full region fails without a scan
  heap.FreePages(heap.PageAddress(20), 1);
  // Freeing a page lowers the hint from the full mark again, so the freed page is found.
  EXPECT_EQ(PageOf(heap, heap.AllocPages(1, pcSmall)), 20);
}

TEST(PageHeap, PagesKnowTheirClassAndTheRegionItsBounds) {
  TPageHeap heap;
  // Before InitPageHeap no address counts as inside the heap.
  EXPECT_FALSE(heap.InPageHeap(&heap));  // before set-up nothing belongs to it
  ASSERT_TRUE(heap.InitPageHeap(2));
  void* small = heap.AllocPages(1, pcSmall);
  void* big = heap.AllocPages(2, pcBig);
  void* medium = heap.AllocPages(1, pcMedium);
  const auto start = reinterpret_cast<char*>(heap.RegionStart());
  // The region's bounds are half-open: its first byte is inside, the byte just past its end is
  // not.
  EXPECT_FALSE(heap.InPageHeap(start - 1));
  EXPECT_TRUE(heap.InPageHeap(start));
  EXPECT_TRUE(heap.InPageHeap(start + heap.RegionSize() - 1));
  EXPECT_FALSE(heap.InPageHeap(start + heap.RegionSize()));
  // A class lookup works for any address inside a page: this one is 77 bytes into big's second
  // page.
  EXPECT_EQ(heap.PageClassOf(static_cast<char*>(big) + kPage + 77), pcBig);
  EXPECT_EQ(heap.PageClassOf(static_cast<char*>(medium) + kPage - 1), pcMedium);
  // The first byte past the medium page starts a page that was never taken.
  EXPECT_EQ(heap.PageClassOf(static_cast<char*>(medium) + kPage), pcFree);
  std::vector<void*> bigPages;
  heap.ForEachPage(pcBig, [&](void* page) { bigPages.push_back(page); });
  EXPECT_EQ(bigPages, (std::vector<void*>{big, static_cast<char*>(big) + kPage}));
  // Only the pcBig pages are returned; the small and the medium page keep their class and count as
  // used.
  heap.FreeAllPages(pcBig);
  EXPECT_EQ(heap.PageClassOf(big), pcFree);
  EXPECT_EQ(heap.PageClassOf(small), pcSmall);
  EXPECT_EQ(heap.UsedPageCount(), 2u);
}

TEST(PageHeap, PageClassFreeIsAProgrammingError) {
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(2));
  try {
    // pcFree is not a class a page can be taken for; asking for it throws EMemoryAssertion.
    heap.AllocPages(1, pcFree);
    FAIL() << "no assertion";
  } catch (const EMemoryAssertion& e) {
    EXPECT_STREQ(e.what(), "Invalid PageClass");
  }
  // The throw took no page, and the heap still serves a later request.
  EXPECT_EQ(heap.UsedPageCount(), 0u);
  EXPECT_NE(heap.AllocPages(1, pcSmall), nullptr);  // the lock was released
}

// The table-driven search against a plain first fit over a model bitmap.
TEST(PageHeap, RandomRunsMatchAPlainFirstFit) {
  // 8 gives 128 pages; the fixed seed makes the 20000 steps repeat exactly on every run.
  TPageHeap heap;
  ASSERT_TRUE(heap.InitPageHeap(8));
  const std::size_t pages = heap.PageCount();
  std::vector<bool> used(pages);
  struct TRun {
    std::size_t First, Count;
  };
  std::vector<TRun> runs;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    // Half the time, when any runs are held, a random run is freed page by page and dropped from
    // the model.
    if (!runs.empty() && rng() % 2) {
      const std::size_t i = rng() % runs.size();
      for (std::size_t p = 0; p < runs[i].Count; ++p) {
        heap.FreePages(heap.PageAddress(runs[i].First + p), 1);
        used[runs[i].First + p] = false;
      }
      // Removal by moving the last entry into the hole; the order of runs does not matter.
      runs[i] = runs.back();
      runs.pop_back();
      continue;
    }
    // Usually a run of 1 to 3 pages is asked for, otherwise 1 to 20, so long runs meet a
    // fragmented region.
    const std::size_t count = 1 + rng() % (rng() % 4 ? 3 : 20);
    std::ptrdiff_t expected = -1;
    // The model's first fit: first is the candidate start and run the offset being tested; a used
    // page moves first past it and sets run to the largest value so the increment wraps it to 0.
    // Example for count 2 over free, used, free, free: page 1 is used, so first becomes 2; pages 2
    // and 3 are free, so expected is 2.
    for (std::size_t first = 0, run = 0; first + run < pages; ++run) {
      if (used[first + run]) {
        first += run + 1;
        run = static_cast<std::size_t>(-1);
      } else if (run + 1 == count) {
        expected = static_cast<std::ptrdiff_t>(first);
        break;
      }
    }
    void* p = heap.AllocPages(count, pcBig);
    ASSERT_EQ(PageOf(heap, p), expected) << "step " << step << " count " << count;
    if (!p) continue;
    // The model is marked only after the heap succeeds, so both stay in step; any mismatch stops
    // the test.
    for (std::size_t i = 0; i < count; ++i) used[static_cast<std::size_t>(expected) + i] = true;
    runs.push_back({static_cast<std::size_t>(expected), count});
  }
}

}  // namespace
}  // namespace quenby
