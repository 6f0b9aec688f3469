#pragma once
// Where task windows go on the screens: a new window cascades from the
// last one instead of covering it, and a restored window keeps the screen
// it was saved on when that screen still exists.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace quenby {

// The available areas of today's screens, the primary one first.
std::vector<QRect> ScreenAreas();

// A saved frame rectangle on today's screens (their available areas,
// primary first): on the screen that holds its top-left corner, else on
// the primary one; made to fit it.
QRect RestoredGeometry(const QRect& saved, const std::vector<QRect>& screens);

// The position of a new window of size after one at last: one step down
// and right, starting again at the area's edge where it would leave it.
QPoint CascadePosition(const QPoint& last, const QSize& size, const QRect& area, int step);

}  // namespace quenby
