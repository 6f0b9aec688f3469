// The reading thread of an index update: what it raises reaches the writer
// after the texts read before it, and a writer that gives up early neither
// waits for nor reads the rest of the store.
#include "search/IndexFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace quenby {
namespace {

TIndexedText Text(std::int32_t i) {
  TIndexedText text;
  text.Body = "word" + std::to_string(i);
  return text;
}

// Texts come in the messages' order however many threads read them, and a
// read error after them, at its batch.
class IndexFeedReaders : public testing::TestWithParam<int> {};

TEST_P(IndexFeedReaders, TextsComeInOrderAndAReadErrorAfterThoseBeforeIt) {
  constexpr std::int32_t kBatch = 100, kFailing = 450;
  TIndexFeed feed(
      1000, kBatch, GetParam(),
      [](std::int32_t i, TMimeMessage&) -> std::optional<TIndexedText> {
        if (i == kFailing) throw std::runtime_error("disk gone");
        return Text(i);
      },
      nullptr);
  std::int32_t next = 0;
  std::int32_t batchEnds = 0;
  try {
    for (;;) {
      const TIndexFeed::TChunk chunk = feed.Next();
      for (const TIndexFeed::TText& text : chunk.Texts) {
        ASSERT_EQ(text.Mesg, next);
        ASSERT_EQ(text.Text->Body, "word" + std::to_string(next));
        ++next;
      }
      if (chunk.BatchEnd) {
        ++batchEnds;
        EXPECT_TRUE(chunk.Intact);
        EXPECT_EQ(chunk.Done, batchEnds * kBatch);
      }
    }
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk gone");
  }
  EXPECT_EQ(batchEnds, 4);
  EXPECT_LE(next, kFailing);
  EXPECT_GE(next, 4 * kBatch);
}

INSTANTIATE_TEST_SUITE_P(IndexFeed, IndexFeedReaders, testing::Values(1, 3));

TEST(IndexFeed, DroppedEarlyItStopsReadingAndEnds) {
  constexpr std::int32_t kTotal = 1'000'000;
  std::atomic<std::int32_t> reads{0};
  {
    TIndexFeed feed(
        kTotal, 2000, 2,
        [&reads](std::int32_t i, TMimeMessage&) -> std::optional<TIndexedText> {
          ++reads;
          return Text(i);
        },
        nullptr);
    EXPECT_FALSE(feed.Next().Texts.empty());
  }
  // The queues are short: the readers waited for the writer, then quit.
  EXPECT_LT(reads.load(), 2000);
}

}  // namespace
}  // namespace quenby
