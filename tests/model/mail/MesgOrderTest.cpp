#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestMesgItems.h"
#include "TestNames.h"
#include "model/mail/MesgItems.h"
#include "model/mail/SubjectKeyMaker.h"
#include "text/CharsetConvert.h"
#include "text/Subjects.h"

namespace quenby {
namespace {

using test::TTextMesgItem;

// Enough items for the sort to split its work over two threads.
constexpr int kItems = (1 << 15) + 5;

// Fields drawn from small pools, so that every order meets ties, shared
// key prefixes, empty fields and case variants. Text is the item's place
// in the arrival order.
void FillItem(TTextMesgItem& item, int i) {
  static const std::vector<std::string> kSubjects = {"",
                                                     "Re: status report of the week",
                                                     "status report of the week",
                                                     "[12] x",
                                                     "[3] x",
                                                     "Re: Re: status report of the week",
                                                     "Zebra",
                                                     "zebra",
                                                     "status report of the weekend",
                                                     "Éclair",
                                                     "status report of the week two",
                                                     "Éclair au chocolat noir",
                                                     "Re: éclair au chocolat blanc"};
  // The senders' keys share more than their first 15 bytes; a soft hyphen
  // is ignored, so two different names have one key.
  static const std::vector<std::string> kNames = {"",           "Ann",     "ann", "Zoë Bright",
                                                  "Zoe Bright", "Émile",   "Bob", "Bo\u00ADb",
                                                  "sender 12",  "sender 3"};
  static const std::vector<std::string> kAddresses = {"", "ann@x.org", "ANN@x.org",
                                                      "bob@example.org", "bob@example.net"};
  std::mt19937 rng(static_cast<std::uint32_t>(i));
  const auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; };
  item.Text = std::to_string(i);
  item.SetSubject(pick(kSubjects));
  item.SetFromRealName(pick(kNames));
  item.SetToRealName(pick(kNames));
  item.SetFromEMail(pick(kAddresses));
  item.SetToEmail(pick(kAddresses));
  item.DateSent = rng() % 50;
  item.DateReceived = rng() % 7;
  item.Size = rng() % 5;
  item.Priority = static_cast<std::uint8_t>(rng() % 5 + 1);
  item.Flags = static_cast<TMesgFlags>(rng() % 32);
}

std::vector<std::string> Places(const TMesgItems& items) {
  std::vector<std::string> places;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    places.push_back(static_cast<const TTextMesgItem*>(items.ItemAt(i))->Text);
  return places;
}

struct TSortCase {
  std::string Name;
  TMesgSortOrder Order;
  friend void PrintTo(const TSortCase& c, std::ostream* os) { *os << c.Name; }
};

class FlatSort : public ::testing::TestWithParam<TSortCase> {};

// A resort and a load in merged batches give exactly the order of a stable
// sort comparing item by item.
TEST_P(FlatSort, EqualsAStableSortByCompareItems) {
  TMesgItems sorted;
  // Filled unordered by date: the resort makes the subject keys.
  sorted.SetSortOrder({msDateSent, false, {}});
  for (int i = 0; i < kItems; ++i) {
    auto* item = new TTextMesgItem(&sorted, {});
    FillItem(*item, i);
    sorted.Add(item);
  }
  sorted.SetSortOrder(GetParam().Order);
  std::vector<const TMesgItem*> expected;
  for (std::int32_t i = 0; i < sorted.Count(); ++i) expected.push_back(sorted.ItemAt(i));
  std::stable_sort(expected.begin(), expected.end(), [&](const TMesgItem* a, const TMesgItem* b) {
    return sorted.CompareItems(a, b) < 0;
  });
  std::vector<std::string> places;
  for (const TMesgItem* item : expected)
    places.push_back(static_cast<const TTextMesgItem*>(item)->Text);

  sorted.Resort();
  EXPECT_EQ(Places(sorted), places);

  TMesgItems loaded;
  loaded.SetSortOrder(GetParam().Order);
  for (int i = 0; i < kItems; ++i) {
    auto item = std::make_unique<TTextMesgItem>(&loaded, std::string());
    FillItem(*item, i);
    loaded.AddLoaded(std::move(item));
  }
  loaded.FlushLoaded();
  EXPECT_EQ(Places(loaded), places);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FlatSort,
    ::testing::Values(
        TSortCase{"Subject", {msSubject, false, {}}},
        TSortCase{"SubjectInverted", {msSubject, true, {}}}, TSortCase{"From", {msFrom, false, {}}},
        TSortCase{"ToInverted", {msTo, true, {}}}, TSortCase{"DateSent", {msDateSent, false, {}}},
        TSortCase{"DateReceivedInverted", {msDateReceived, true, {}}},
        TSortCase{"AddressSizeSubject", {msColumns, false, {mcToEmail, mcSize, mcSubject}}},
        TSortCase{"FlagsNamePriority",
                  {msColumns, false, {mcFlagged, mcFromRealName, mcPriority, mcSeen}}}),
    test::ByName());

// Where two subjects' heads decide, they must decide as the subjects' keys
// and the subjects themselves order. Returns how many pairs of one head
// their tails decided.
int ExpectHeadsDecideAsTheSubjects(const std::vector<std::string>& subjects) {
  std::vector<TSharedSubjectKey> keys;
  for (const std::string& subject : subjects) keys.push_back(TSharedSubjectKey::Of(subject));
  int byTails = 0;
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = 0; j < keys.size(); ++j) {
      // An empty subject's head is never compared: it sorts by its key.
      if (keys[i].Fields().Empty || keys[j].Fields().Empty) continue;
      const TSortHead a = SubjectHead(keys[i]), b = SubjectHead(keys[j]);
      const int heads = CompareHeads(a, b);
      if (heads == 0) continue;
      byTails += a.Head == b.Head;
      EXPECT_EQ(heads, CompareSubjectKeys(keys[i], keys[j]))
          << "\"" << subjects[i] << "\" against \"" << subjects[j] << "\"";
      EXPECT_EQ(heads, CompareSubjects(Utf8ToWide(subjects[i]), Utf8ToWide(subjects[j])))
          << "\"" << subjects[i] << "\" against \"" << subjects[j] << "\"";
    }
  return byTails;
}

// The pairs share their first characters or key bytes, differ in case, by
// an accent, by a reply or list number, or one is the other's prefix.
TEST(SortHeads, DecideAsTheSubjectKeys) {
  const std::vector<std::string> subjects = {"",
                                             "Re:",
                                             "a",
                                             "status report of the week",
                                             "Re: status report of the week",
                                             "[7] status report of the week",
                                             "status report of the weekend",
                                             "Status report of the weekend",
                                             "status report of the week two",
                                             "status report of the wéek",
                                             "status report of",
                                             "status report of ",
                                             "Éclair au chocolat noir",
                                             "Éclair au chocolat blanc",
                                             "Éclair au chocolat",
                                             "Éclair au chocolat noir et blanc, double"};
  EXPECT_GE(ExpectHeadsDecideAsTheSubjects(subjects), 20);
}

// Subjects joined at random from pieces that share words, end on either
// side of the head's 16 characters and 15 key bytes, mix ranked ASCII with
// accented text and carry replies and list numbers.
TEST(SortHeads, DecideAsTheSubjectsOnRandomJoins) {
  const std::vector<std::string> pieces = {"Re: ",
                                           "re:",
                                           "[3] ",
                                           "[12] ",
                                           "status report of the week",
                                           "status report of the wee",
                                           "Status",
                                           "é",
                                           "e",
                                           " ",
                                           "a",
                                           "b",
                                           "-",
                                           "0123456789abcdef",
                                           "Éclair"};
  std::mt19937 rng(7);
  std::vector<std::string> subjects;
  for (int n = 0; n < 400; ++n) {
    std::string subject;
    for (std::uint32_t k = rng() % 5; k > 0; --k) subject += pieces[rng() % pieces.size()];
    subjects.push_back(std::move(subject));
  }
  EXPECT_GT(ExpectHeadsDecideAsTheSubjects(subjects), 100);
}

// A load keeps the heads of the list's items beside it between merges;
// items added, removed or moved between two merges must not leave them
// out of step, or the next merges land items out of order.
TEST(LoadMerges, StayInOrderWhenTheListChangesBetweenThem) {
  for (const TMesgSortOrder& order :
       {TMesgSortOrder{msSubject, false, {}}, TMesgSortOrder{msDateSent, true, {}}}) {
    TMesgItems items;
    items.SetSortOrder(order);
    const auto load = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        auto item = std::make_unique<TTextMesgItem>(&items, std::string());
        FillItem(*item, i);
        items.AddLoaded(std::move(item));
      }
    };
    load(0, kItems / 4);
    for (int i = 0; i < 40; ++i) items.DeleteMessage((i * 7919) % items.Count());
    load(kItems / 4, kItems / 2);
    for (int i = 0; i < 40; ++i) {
      auto* added = new TTextMesgItem(&items, {});
      FillItem(*added, kItems + i);
      items.AddSorted(added);
    }
    load(kItems / 2, kItems * 3 / 4);
    // An item whose subject and date change moves to its new place.
    auto* moved = items.ItemAt(0);
    moved->SetSubject("zzz moved last");
    moved->DateSent = 1e6;
    items.Reposition(0);
    load(kItems * 3 / 4, kItems);
    items.FlushLoaded();
    ASSERT_EQ(items.Count(), kItems);
    for (std::int32_t i = 1; i < items.Count(); ++i)
      ASSERT_LE(items.CompareItems(items.ItemAt(i - 1), items.ItemAt(i)), 0) << "at " << i;
  }
}

// An item whose date changes but not its place while a load runs: a later
// message dated between its old and its new date goes before it.
TEST(LoadMerges, FollowAnItemWhoseFieldChangesInPlace) {
  TMesgItems items;
  items.SetSortOrder({msDateSent, false, {}});
  const auto load = [&](double date) {
    auto item = std::make_unique<TTextMesgItem>(&items, std::string());
    item->DateSent = date;
    items.AddLoaded(std::move(item));
  };
  for (int i = 0; i < 10000; ++i) load(10.0 * i);
  ASSERT_GT(items.Count(), 100) << "merged in batches while loading";
  auto* changed = items.ItemAt(50);
  ASSERT_EQ(changed->DateSent, 500);
  changed->DateSent = 505;
  ASSERT_EQ(items.Reposition(50), 50);
  load(503);
  for (int i = 0; i < 5000; ++i) load(1e6 + i);
  items.FlushLoaded();
  for (std::int32_t i = 1; i < items.Count(); ++i)
    ASSERT_LE(items.ItemAt(i - 1)->DateSent, items.ItemAt(i)->DateSent) << "at " << i;
}

// Subject keys cost memory and time: a list that does not order by subject
// makes none, a change to an order by subject makes them all, and a change
// away from it frees them.
TEST(SubjectKeys, MadeOnlyWhileTheOrderComparesSubjects) {
  TMesgItems items;
  items.SetSortOrder({msDateSent, false, {}});
  for (const char* subject : {"b", "Re: a", "c"}) {
    auto item = std::make_unique<TTextMesgItem>(&items, std::string());
    item->SetSubject(subject);
    items.AddLoaded(std::move(item));
  }
  items.FlushLoaded();
  auto* added = new TTextMesgItem(&items, {});
  added->SetSubject("d");
  items.AddSorted(added);
  for (std::int32_t i = 0; i < items.Count(); ++i)
    EXPECT_EQ(items.ItemAt(i)->SubjectKey(), nullptr);

  items.SetSortOrder({msColumns, false, {mcSize, mcSubject}});
  items.Resort();
  std::string order;
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    EXPECT_NE(items.ItemAt(i)->SubjectKey(), nullptr);
    order.append(items.ItemAt(i)->Subject()) += ",";
  }
  EXPECT_EQ(order, "Re: a,b,c,d,");

  items.SetSortOrder({msFrom, false, {}});
  for (std::int32_t i = 0; i < items.Count(); ++i)
    EXPECT_EQ(items.ItemAt(i)->SubjectKey(), nullptr);
}

// The second thread keys what was read so far, and the reader joins it
// at the end: every item's key is its subject's, whatever thread made it,
// with a count that fills no whole last chunk. A maker ended mid-read,
// its thread waiting for more, stops.
TEST(SubjectKeyMaker, KeysEveryItemReadAndStopsMidRead) {
  TMesgItems items;
  std::vector<std::unique_ptr<TTextMesgItem>> read;
  for (int i = 0; i < 3001; ++i) {
    read.push_back(std::make_unique<TTextMesgItem>(&items, std::string()));
    read.back()->SetSubject((i % 3 ? "Re: item " : "item ") + std::to_string(i * 7 % 1000));
  }
  const TMesgOrder order(TMesgSortOrder{msSubject, false, {}});
  TMesgSortKeys keys(order, read.size());
  {
    TSubjectKeyMaker maker(keys);
    for (std::size_t i = 0; i < read.size(); ++i) {
      keys.Read(i, *read[i]);
      if (i % 700 == 699) maker.Read(i + 1);
    }
    maker.Finish(nullptr);
  }
  for (std::size_t i = 0; i < read.size(); ++i)
    ASSERT_EQ(CompareSubjectKeys(keys.Subject(i), TSharedSubjectKey::Of(read[i]->Subject())), 0)
        << "item " << i;

  TMesgSortKeys unfinished(order, read.size());
  TSubjectKeyMaker maker(unfinished);
  for (std::size_t i = 0; i < 100; ++i) unfinished.Read(i, *read[i]);
  maker.Read(100);
}

}  // namespace
}  // namespace quenby
