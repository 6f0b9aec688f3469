// Searches on the reader's own thread, over a connection it keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "SearchFixture.h"
#include "search/SearchIndex.h"
#include "search/SearchReader.h"
#include "stores/MesgFiles.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The answers by ticket, as the reader's thread hands them over.
class TAnswers {
 public:
  void Add(std::uint64_t ticket, TSearchReader::TKeys keys, std::exception_ptr error) {
    {
      std::lock_guard guard(Mutex_);
      Answers_[ticket] = {test::Sorted(Keys(keys.begin(), keys.end())), error};
    }
    Arrived_.notify_all();
  }
  std::pair<Keys, std::exception_ptr> Await(std::uint64_t ticket) {
    std::unique_lock lock(Mutex_);
    EXPECT_TRUE(Arrived_.wait_for(lock, 60s, [&] { return Answers_.count(ticket) > 0; }));
    return Answers_[ticket];
  }

 private:
  std::mutex Mutex_;
  std::condition_variable Arrived_;
  std::map<std::uint64_t, std::pair<Keys, std::exception_ptr>> Answers_;
};

TEST(SearchReader, FindsSaysWhyAndReadsAnIndexBuiltAnewOnceReopened) {
  test::TTempDir store, cache;
  test::WriteSmallStore(store.Path());
  const std::string indexFile = cache / "index.sqlite";
  const auto build = [&] {
    TMesgFileItems items;
    items.LoadFolder(store.Path());
    TSearchIndex(store.Path(), indexFile).Update(items);
  };
  build();
  TAnswers answers;
  TSearchReader reader(
      [&](std::uint64_t ticket, TSearchReader::TKeys keys, std::exception_ptr error) {
        answers.Add(ticket, std::move(keys), error);
      },
      indexFile);
  reader.Find(1, store.Path(), ParseSearchQuery("report"));
  EXPECT_EQ(answers.Await(1).first, (Keys{"a.eml", "b.eml"}));
  reader.Find(2, store.Path(), ParseSearchQuery("lunch OR"));
  const std::exception_ptr rejected = answers.Await(2).second;
  ASSERT_TRUE(rejected);
  EXPECT_THROW(std::rethrow_exception(rejected), ESearchQuery);

  // A new index file in the old one's place, as after a damaged one was set
  // aside: the kept connection would go on reading the old file.
  std::filesystem::rename(indexFile, indexFile + ".old");
  std::filesystem::remove(store / "b.eml");
  build();
  reader.Reopen();
  reader.Find(3, store.Path(), ParseSearchQuery("report"));
  EXPECT_EQ(answers.Await(3).first, Keys{"a.eml"});
}

}  // namespace
}  // namespace quenby
