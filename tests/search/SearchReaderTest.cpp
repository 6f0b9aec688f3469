// Searches on the reader's own thread, over a connection it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "SearchFixture.h"
#include "search/SearchIndex.h"
#include "search/SearchReader.h"
#include "stores/MesgFiles.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The answers in the order the reader's thread hands them over.
class TAnswers {
 public:
  struct TAnswer {
    std::uint64_t Ticket;
    Keys Added, Removed;
    bool Whole;
    std::exception_ptr Error;
    bool Rebuilt;
  };
  void Add(std::uint64_t ticket, TSearchReader::THits hits, std::exception_ptr error) {
    {
      std::lock_guard guard(Mutex_);
      Answers_.push_back({ticket, test::Sorted(Keys(hits.Added.begin(), hits.Added.end())),
                          test::Sorted(Keys(hits.Removed.begin(), hits.Removed.end())), hits.Whole,
                          error, hits.Rebuilt});
    }
    Arrived_.notify_all();
  }
  // The next answer, which must be to ticket.
  TAnswer Await(std::uint64_t ticket) {
    std::unique_lock lock(Mutex_);
    EXPECT_TRUE(Arrived_.wait_for(lock, 60s, [&] { return Answers_.size() > Taken_; }));
    if (Answers_.size() <= Taken_) return {};
    TAnswer answer = Answers_[Taken_++];
    EXPECT_EQ(answer.Ticket, ticket);
    return answer;
  }

 private:
  std::mutex Mutex_;
  std::condition_variable Arrived_;
  std::vector<TAnswer> Answers_;
  std::size_t Taken_ = 0;
};

// A small store indexed into a file of the test's own, and a reader of it.
class SearchReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    test::WriteSmallStore(Store_.Path());
    Build();
  }
  // Brings the index up to the store.
  void Build() {
    TMesgFileItems items;
    items.LoadFolder(Store_.Path());
    TSearchIndex(Store_.Path(), IndexFile_).Update(items);
  }

  test::TTempDir Store_, Cache_;
  const std::string IndexFile_ = Cache_ / "index.sqlite";
  TAnswers Answers_;
  TSearchReader Reader_{
      [this](std::uint64_t ticket, TSearchReader::THits hits, std::exception_ptr error) {
        Answers_.Add(ticket, std::move(hits), error);
      },
      IndexFile_};
};

TEST_F(SearchReaderTest, FindsSaysWhyAndReadsAnIndexBuiltAnewInTheOldOnesPlace) {
  Reader_.Find(1, Store_.Path(), ParseSearchQuery("report"));
  TAnswers::TAnswer found = Answers_.Await(1);
  EXPECT_TRUE(found.Whole);
  EXPECT_EQ(found.Added, (Keys{"a.eml", "b.eml"}));
  Reader_.Find(2, Store_.Path(), ParseSearchQuery("lunch OR"));
  const std::exception_ptr rejected = Answers_.Await(2).Error;
  ASSERT_TRUE(rejected);
  EXPECT_THROW(std::rethrow_exception(rejected), ESearchQuery);

  // A new index file in the old one's place, as after another program set
  // a damaged one aside: the kept connection would go on reading the old
  // file, unasked.
  std::filesystem::rename(IndexFile_, IndexFile_ + ".old");
  std::filesystem::remove(Store_ / "b.eml");
  Build();
  Reader_.Find(3, Store_.Path(), ParseSearchQuery("report"));
  EXPECT_EQ(Answers_.Await(3).Added, Keys{"a.eml"});
}

// A damaged index is set aside for an empty one, whether its opening or
// the search itself finds the damage, and the answer asks for a new build
// instead of saying that nothing matched.
TEST_F(SearchReaderTest, ADamagedIndexIsSetAsideAndAnsweredAsToBeBuilt) {
  const std::function<void()> spoil[] = {
      [&] { test::WriteAll(IndexFile_, std::string(8192, 'x')); },
      // The last page holds terms: the opening reads only the tables before.
      [&] {
        std::string bytes = test::ReadAll(IndexFile_);
        ASSERT_GT(bytes.size(), 16384u * 4);
        std::fill(bytes.end() - 16384, bytes.end(), '\xab');
        test::WriteAll(IndexFile_, bytes);
      },
  };
  std::uint64_t ticket = 0;
  for (const auto& damage : spoil) {
    damage();
    Reader_.Reopen();
    Reader_.Find(++ticket, Store_.Path(), ParseSearchQuery("report"));
    const TAnswers::TAnswer answer = Answers_.Await(ticket);
    EXPECT_FALSE(answer.Error);
    EXPECT_TRUE(answer.Rebuilt) << ticket;
    EXPECT_TRUE(answer.Added.empty());
    EXPECT_TRUE(std::filesystem::remove(IndexFile_ + ".damaged")) << ticket;
    Build();
    Reader_.Reopen();
    Reader_.Find(++ticket, Store_.Path(), ParseSearchQuery("report"));
    EXPECT_EQ(Answers_.Await(ticket).Added, (Keys{"a.eml", "b.eml"}));
  }
}

// The same search asked again under its ticket while the index grows is
// answered with the hits that came and went; any other, with every hit.
TEST_F(SearchReaderTest, AnswersASearchAskedAgainWithWhatChanged) {
  const TSearchQuery report = ParseSearchQuery("report");
  Reader_.Find(1, Store_.Path(), report);
  ASSERT_EQ(Answers_.Await(1).Added, (Keys{"a.eml", "b.eml"}));

  std::filesystem::remove(Store_ / "b.eml");
  test::WriteAll(Store_ / "d.eml",
                 test::MessageText("Dan <dan@example.com>", "bob@example.org", "Yearly report",
                                   "Mon, 10 Mar 2003 12:00:00 +0000", "Figures."));
  Build();
  struct TCase {
    const char* What;
    std::uint64_t Ticket;
    TSearchQuery Query;
    bool Whole;
    Keys Added, Removed;
  } cases[] = {
      {"asked again", 1, report, false, {"d.eml"}, {"b.eml"}},
      {"asked again, nothing changed", 1, report, false, {}, {}},
      {"another search under the ticket", 1, ParseSearchQuery("lunch"), true, {}, {}},
      {"the search under a new ticket", 2, report, true, {"a.eml", "d.eml"}, {}},
  };
  for (const TCase& c : cases) {
    Reader_.Find(c.Ticket, Store_.Path(), c.Query);
    const TAnswers::TAnswer answer = Answers_.Await(c.Ticket);
    EXPECT_EQ(answer.Whole, c.Whole) << c.What;
    EXPECT_EQ(answer.Added, c.Added) << c.What;
    EXPECT_EQ(answer.Removed, c.Removed) << c.What;
  }
}

}  // namespace
}  // namespace quenby
