#pragma once
// The image a drag of messages shows under the pointer.

#include <QPixmap>
#include <QPoint>
#include <cstddef>

namespace quenby {

struct TDragImage {
  QPixmap Pixmap;
  QPoint HotSpot;  // the pointer's place in Pixmap
};

// The message icon and, for several messages, their count. GUI thread.
TDragImage DragImage(std::size_t count);

}  // namespace quenby
