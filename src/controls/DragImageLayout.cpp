#include "controls/DragImageLayout.h"

#include <algorithm>

namespace quenby {

namespace {

constexpr int kBadgePadX = 4;
constexpr int kBadgePadY = 1;

}  // namespace

std::string DragCountText(std::size_t count) {
  return count > 1 ? std::to_string(count) : std::string();
}

TDragImageLayout DragImageLayout(std::size_t count, int textWidth, int textHeight) {
  TDragImageLayout layout;
  layout.Icon = {0, 0, kDragIconSize, kDragIconSize};
  layout.HotX = kDragIconSize / 2;
  layout.HotY = kDragIconSize / 2;
  layout.Width = kDragIconSize;
  layout.Height = kDragIconSize;
  if (count <= 1) return layout;
  const int height = std::max(textHeight, 0) + 2 * kBadgePadY;
  // At least as wide as high: one digit sits on a round badge.
  const int width = std::max(std::max(textWidth, 0) + 2 * kBadgePadX, height);
  // Its top left at the icon's middle, clear of the pointer's tip.
  layout.Badge = {layout.HotX + 2, layout.HotY + 2, width, height};
  layout.Width = std::max(layout.Width, layout.Badge.Right());
  layout.Height = std::max(layout.Height, layout.Badge.Bottom());
  return layout;
}

}  // namespace quenby
