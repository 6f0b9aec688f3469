#pragma once
// Where the parts of a drag's image go, without the toolkit: the message
// icon with its middle under the pointer and, for several messages, their
// count on a badge over the icon's lower right.

#include <cstddef>
#include <string>

#include "controls/DialogLayout.h"

namespace quenby {

struct TDragImageLayout {
  int Width = 0;  // of the whole image
  int Height = 0;
  TLayoutRect Icon;
  TLayoutRect Badge;  // empty for one message
  int HotX = 0;       // the pointer's place in the image
  int HotY = 0;
};

inline constexpr int kDragIconSize = 32;

// The badge's text: the count, nothing for one message.
std::string DragCountText(std::size_t count);

// textWidth and textHeight: DragCountText(count) as the badge's font
// measures it. The image holds the whole badge, however long the count.
TDragImageLayout DragImageLayout(std::size_t count, int textWidth, int textHeight);

}  // namespace quenby
