#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/mail/PackedTexts.h"

namespace quenby {
namespace {

using TThree = TPackedTexts<3>;

// Lengths at the edges of one, two and three length bytes, in every place.
TEST(PackedTexts, TextsOfEveryLengthReadBackInTheirPlaces) {
  const std::vector<std::array<std::size_t, 3>> cases = {
      {0, 0, 1},       {127, 0, 128}, {128, 127, 0},     {16383, 16384, 1},
      {0, 70000, 127}, {16384, 0, 0}, {2, 200000, 16383}};
  for (const auto& lengths : cases) {
    std::array<std::string, 3> owned;
    TThree::TTexts texts;
    for (std::size_t i = 0; i < 3; ++i) {
      owned[i] = std::string(lengths[i], static_cast<char>('a' + i));
      if (!owned[i].empty()) owned[i].back() = 'z';  // an end cut short shows
      texts[i] = owned[i];
    }
    TThree packed;
    packed.Assign(texts);
    const TThree copy = packed;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(packed.Get(i), owned[i]) << lengths[i] << " at " << i;
      EXPECT_EQ(copy.All()[i], owned[i]) << lengths[i] << " at " << i;
    }
  }
}

// Set rebuilds the block from views into the block it replaces.
TEST(PackedTexts, SetKeepsTheOtherTexts) {
  TThree packed;
  packed.Set(1, std::string(300, 'm'));
  packed.Set(0, "first");
  packed.Set(2, std::string(200, 'l'));
  packed.Set(1, "");
  EXPECT_EQ(packed.Get(0), "first");
  EXPECT_EQ(packed.Get(1), "");
  EXPECT_EQ(packed.Get(2), std::string(200, 'l'));
  packed.Set(0, "");
  packed.Set(2, "");
  EXPECT_EQ(packed.All(), TThree::TTexts{});
}

}  // namespace
}  // namespace quenby
