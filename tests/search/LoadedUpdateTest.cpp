// An index update beside a load: the messages come in slices from another
// thread, and only a load that ended whole drops the messages it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "SearchFixture.h"
#include "model/MultiReadSync.h"
#include "search/LoadedMesgs.h"
#include "search/SearchIndex.h"
#include "stores/MesgFiles.h"

namespace quenby {
namespace {

using test::Sorted;
using Keys = std::vector<std::string>;

constexpr int kMessages = 30;

class LoadedUpdate : public ::testing::Test {
 protected:
  LoadedUpdate() {
    for (int i = 0; i < kMessages; ++i) {
      const std::string n = std::to_string(i);
      test::WriteAll(Store / ("m" + n + ".eml"),
                     test::MessageText("a@example.com", "b@example.com", "Note " + n,
                                       "Mon, 10 Mar 2003 12:00:00 +0000", "word" + n));
    }
  }

  std::unique_ptr<TMesgFileItems> Load() {
    auto items = std::make_unique<TMesgFileItems>();
    items->LoadFolder(Store.Path());
    return items;
  }
  static Keys AllKeys(TMesgItems& items) {
    Keys keys;
    TReadLock read(items.Lock());
    for (std::int32_t i = 0; i < items.Count(); ++i) keys.push_back(items.ItemAt(i)->GetKey());
    return Sorted(keys);
  }

  // Updates the index beside a "load" on a thread of its own, which hands
  // messages to loaded and ends it.
  TIndexUpdate UpdateBeside(const std::function<void(TLoadedMesgs&)>& load) {
    TLoadedMesgs loaded;
    std::thread loader([&] { load(loaded); });
    TIndexProgress progress;
    progress.BatchSize = 4;
    progress.Readers = 2;
    try {
      TSearchIndex index(Store.Path(), IndexFile);
      TIndexUpdate update = index.Update(loaded, progress);
      loader.join();
      return update;
    } catch (...) {
      loader.join();
      throw;
    }
  }
  // Hands over the first count messages in slices of 7.
  static void HandOver(TMesgItems& items, int count, TLoadedMesgs& loaded) {
    for (int start = 0; start < count; start += 7) {
      std::vector<TObject*> slice;
      TReadLock read(items.Lock());
      for (int i = start; i < std::min(count, start + 7); ++i) slice.push_back(items.ItemAt(i));
      loaded.Add(slice);
    }
  }
  TIndexUpdate UpdateBesideLoad(TMesgItems& items, int count, std::exception_ptr error = nullptr) {
    return UpdateBeside([&](TLoadedMesgs& loaded) {
      HandOver(items, count, loaded);
      loaded.End(error);
    });
  }
  Keys Find(const std::string& text) {
    TSearchIndex index(Store.Path(), IndexFile);
    return Sorted(index.Find(ParseSearchQuery(text)));
  }

  test::TTempDir Store, Cache;
  const std::string IndexFile = Cache / "index.sqlite";
};

TEST_F(LoadedUpdate, TakesTheMessagesAsTheyComeAndDropsTheGoneAtTheEnd) {
  {
    const auto items = Load();
    const TIndexUpdate first = UpdateBesideLoad(*items, kMessages);
    EXPECT_EQ(first.Added, kMessages);
    EXPECT_EQ(Find(""), AllKeys(*items));
  }
  std::filesystem::remove(Store / "m3.eml");
  const auto items = Load();
  const TIndexUpdate next = UpdateBesideLoad(*items, kMessages - 1);
  EXPECT_EQ(next.Kept, kMessages - 1);
  EXPECT_EQ(next.Removed, 1);
  EXPECT_EQ(Find("word3"), Keys{});
  EXPECT_EQ(Find(""), AllKeys(*items));
}

// A load broken off has not seen the rest of the store: what it missed is
// no message gone, and the index keeps it. What came before the error is
// written.
TEST_F(LoadedUpdate, ALoadBrokenOffRaisesItsErrorAndDropsNothing) {
  const auto items = Load();
  const auto brokenOff = [&] {
    try {
      UpdateBesideLoad(*items, 10, std::make_exception_ptr(std::runtime_error("disk gone")));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "disk gone");
    }
  };
  UpdateBesideLoad(*items, kMessages);
  brokenOff();
  EXPECT_EQ(Find(""), AllKeys(*items));
  std::filesystem::remove(IndexFile);
  brokenOff();
  EXPECT_EQ(Find("").size(), 10u);
}

// A store's load that fails frees its collection before it tells so: what
// it handed over is still read and written, through the messages alone.
TEST_F(LoadedUpdate, AFailedLoadsCollectionMayBeGoneBeforeItsEnd) {
  EXPECT_THROW(UpdateBeside([&](TLoadedMesgs& loaded) {
                 {
                   const auto items = Load();
                   HandOver(*items, 10, loaded);
                 }
                 loaded.End(std::make_exception_ptr(std::runtime_error("disk gone")));
               }),
               std::runtime_error);
  EXPECT_EQ(Find("").size(), 10u);
}

}  // namespace
}  // namespace quenby
