#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/FastMemoryStream.h"
#include "model/SharedText.h"
#include "platform/Errors.h"

namespace quenby {
namespace {

std::string Filled(std::size_t n, char first) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 23);
  return s;
}

// Sizes that fill a chunk exactly, overflow it, and exceed the largest text
// a chunk takes, so texts land at a chunk's start, middle and end (where an
// offset takes all its bits) and in blocks of their own.
TEST(TextChunks, EveryTextReadsBackAfterItsWriterAndNeighboursAreGone) {
  const std::size_t chunk = TTextChunks::kChunkBytes;
  const std::size_t large = TTextChunks::kLargestShared;
  std::vector<std::size_t> sizes = {1,         0,     large,     chunk - large - 1, 1, 2,
                                    large + 1, large, chunk / 3, chunk / 3,         7};
  sizes.insert(sizes.end(), chunk / large, large);
  sizes.push_back(3);
  std::vector<std::string> expected;
  std::vector<TSharedText> texts;
  {
    TTextChunks chunks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      expected.push_back(Filled(sizes[i], static_cast<char>('a' + i)));
      texts.push_back(chunks.Add(expected.back()));
    }
  }
  // Every other text dropped: the chunks they shared must stay for the rest.
  for (std::size_t i = 0; i < texts.size(); i += 2) texts[i] = TSharedText();
  for (std::size_t i = 1; i < texts.size(); i += 2) {
    EXPECT_EQ(texts[i].Size(), static_cast<std::int64_t>(sizes[i])) << i;
    EXPECT_EQ(texts[i].ToString(), expected[i]) << i;
  }
}

// Items are dropped on the GUI thread while the loader adds to their chunk.
TEST(TextChunks, TextsDroppedOnAnotherThreadWhileTheWriterGoesOn) {
  TTextChunks chunks;
  std::vector<TSharedText> first;
  for (int i = 0; i < 1000; ++i) first.push_back(chunks.Add(Filled(100, 'a')));
  std::thread dropper([&first] { first.clear(); });
  std::vector<TSharedText> second;
  for (int i = 0; i < 1000; ++i) second.push_back(chunks.Add(Filled(100, 'b')));
  dropper.join();
  for (const TSharedText& text : second) ASSERT_EQ(text.ToString(), Filled(100, 'b'));
}

TEST(SharedText, ReadTakesTheWholeStreamFromItsStart) {
  TFastMemoryStream stream(4096);
  const std::string bytes = Filled(10000, 'k');
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  const TSharedText text = TSharedText::Read(stream);
  EXPECT_EQ(text.ToString(), bytes);
  TFastMemoryStream copy;
  text.SaveToStream(copy);
  EXPECT_EQ(copy.ToString(), bytes);
}

}  // namespace
}  // namespace quenby
