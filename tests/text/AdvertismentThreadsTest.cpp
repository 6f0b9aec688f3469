// Message panes filter bodies on their own threads while the dictionary is
// added to: each filter sees one whole dictionary, before or after a change.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "settings/AtcDictionary.h"
#include "text/AdvertismentFilters.h"

namespace quenby {
namespace {

// Six letters of its own for each number, so that no two lines are alike.
std::u16string Token(int number) {
  std::u16string token;
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(number + 1);
  for (int i = 0; i < 6; ++i, state = state * 1103515245u + 12345u)
    token += static_cast<char16_t>(u'A' + (state >> 16) % 26);
  return token;
}

TEST(AtcDictionaryThreads, ReadersFilterWhileEntriesAreAdded) {
  constexpr int kAdded = 40;
  TAtcDictionary dictionary;
  dictionary.Assign({u"FIRST ENTRY"});
  TWideLines body = {u"Text"};
  for (int i = 0; i < kAdded; ++i) body.push_back(u"Offer " + Token(i));

  std::atomic<bool> done = false;
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r)
    readers.emplace_back([&] {
      while (!done.load()) {
        const auto snapshot = dictionary.Snapshot();
        TWideLines lines = body;
        RemoveAdvertisements(lines, snapshot.get(), 90);
        // One entry per added line: the cut shows how many this snapshot had.
        EXPECT_EQ(lines.size(), body.size() - (snapshot->Entries().size() - 1));
      }
    });
  // From the last line up, so that each entry moves the cut one line.
  for (int i = kAdded - 1; i >= 0; --i)
    dictionary.Append({u"OFFER " + Token(i)}, [](const TAtcEntries&) {});
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(dictionary.Entries().size(), static_cast<std::size_t>(kAdded + 1));
}

}  // namespace
}  // namespace quenby
