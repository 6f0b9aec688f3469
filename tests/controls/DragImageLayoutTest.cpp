#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "controls/DragImageLayout.h"

namespace quenby {
namespace {

// The drag image: the icon's middle under the pointer, and a count badge
// that stays whole inside the image however long the number.
TEST(DragImage, HoldsTheIconUnderThePointerAndTheWholeCount) {
  const TDragImageLayout one = DragImageLayout(1, 0, 0);
  EXPECT_EQ(DragCountText(1), "");
  EXPECT_EQ(one.Badge.Width, 0);
  EXPECT_EQ(std::pair(one.Width, one.Height), std::pair(kDragIconSize, kDragIconSize));
  EXPECT_EQ(std::pair(one.HotX, one.HotY), std::pair(16, 16));

  struct TCase {
    std::size_t Count;
    int TextWidth, TextHeight;
  } cases[] = {{2, 7, 13}, {12, 14, 13}, {100000, 42, 13}, {7, 7, 40}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Count);
    EXPECT_EQ(DragCountText(c.Count), std::to_string(c.Count));
    const TDragImageLayout layout = DragImageLayout(c.Count, c.TextWidth, c.TextHeight);
    EXPECT_EQ(std::pair(layout.HotX, layout.HotY), std::pair(16, 16));
    EXPECT_EQ(layout.Icon.Left, 0);
    EXPECT_EQ(layout.Icon.Top, 0);
    // The text fits the badge, the badge the image, and the badge leaves
    // the pointer's tip free.
    EXPECT_GT(layout.Badge.Width, c.TextWidth);
    EXPECT_GT(layout.Badge.Height, c.TextHeight - 1);
    EXPECT_GE(layout.Badge.Width, layout.Badge.Height);
    EXPECT_LE(layout.Badge.Right(), layout.Width);
    EXPECT_LE(layout.Badge.Bottom(), layout.Height);
    EXPECT_GT(layout.Badge.Left, layout.HotX);
    EXPECT_GT(layout.Badge.Top, layout.HotY);
  }
}

}  // namespace
}  // namespace quenby
