// In-memory lists filled by drops and pastes.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "model/FastMemoryStream.h"
#include "stores/MemMesgItems.h"

namespace quenby::test {
namespace {

// TMemMesgItems is filled from in-memory streams through its drop target's stream handler, through
// AddFromStream, and by splitting a digest item taken from another list. StreamOf writes the text
// into a fresh stream, which leaves its position at the end. The tests check that each readable
// stream becomes one item holding the exact text and size, that an unreadable stream only sets a
// status text, that keys stay unique after deletion, and that a split keeps no hold on the source
// item.
TFastMemoryStream StreamOf(const std::string& text) {
  TFastMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return stream;
}

TEST(MemMesgItems, EveryDroppedStreamBecomesOneItem) {
  TMemMesgItems items;
  const TDropTarget target = items.QueryDropTarget();
  // The target accepts no drop by default but offers a stream handler.
  EXPECT_FALSE(target.Accept);
  ASSERT_TRUE(target.StreamHandler);
  const std::string first = "Subject: first\r\nFrom: Ana <ana@example.org>\r\n\r\nbody\r\n";
  const std::string second = "Subject: second\r\n\r\n" + std::string(40000, 'x') + "\r\n";
  // The second message is 40000 bytes, much longer than the first.
  for (const std::string* text : {&first, &second}) {
    TFastMemoryStream stream = StreamOf(*text);
    target.StreamHandler(stream);  // left at its end by the writes: read from its start
  }
  ASSERT_EQ(items.Count(), 2);
  // A set, so two distinct keys show that no key was shared.
  std::set<std::string> keys;
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    auto* item = static_cast<TMemMesgItem*>(items.ItemAt(i));
    const std::string& text = item->Subject() == "first" ? first : second;
    EXPECT_EQ(item->Stream.ToString(), text);
    EXPECT_EQ(item->Size, static_cast<std::int64_t>(text.size()));
    keys.insert(item->GetKey());
    TMimeMessage message;
    item->LoadMessage(message, false);
    // The item's subject must match the one parsed from its stored text.
    EXPECT_EQ(message.RawSubject(), item->Subject());
  }
  EXPECT_EQ(keys.size(), 2u);
}

TEST(MemMesgItems, UnreadableStreamIsLeftOutWithAStatusText) {
  TMemMesgItems items;
  TFastMemoryStream empty;
  items.AddFromStream(empty);
  EXPECT_EQ(items.Count(), 0);
  // The empty stream yields no item and only a status text.
  EXPECT_FALSE(items.StatusText().empty());
}

TEST(MemMesgItems, KeysAreNeverReusedAfterADelete) {
  TMemMesgItems items;
  TFastMemoryStream a = StreamOf("Subject: a\r\n\r\nx\r\n");
  items.AddFromStream(a);
  const std::string key = items.ItemAt(0)->GetKey();
  items.DeleteMessage(0);
  // The same stream is added again after the delete.
  items.AddFromStream(a);
  EXPECT_NE(items.ItemAt(0)->GetKey(), key);
}

// The digest is an item of another list, as when the window splits the
// message it shows.
TEST(MemMesgItems, SplitDigestAddsTheDigestsMessages) {
  TMemMesgItems source;
  TFastMemoryStream digest =
      StreamOf(ReadAll(std::string(QUENBY_SOURCE_DIR) + "/samples/digest/digest-412.eml"));
  source.AddFromStream(digest);
  ASSERT_EQ(source.Count(), 1);
  TMemMesgItems split;
  // SplitDigest is given an item owned by the source list.
  split.SplitDigest(source.ItemAt(0));
  // A null item adds nothing, so the count stays at the first split's result.
  split.SplitDigest(nullptr);
  EXPECT_EQ(split.Count(), 3);
  // After the split, nothing holds a reference to the source item any more.
  EXPECT_EQ(source.ItemAt(0)->RefCount(), 0);
}

}  // namespace
}  // namespace quenby::test
