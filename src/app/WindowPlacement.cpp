/*
 * Places task windows on the screens. ScreenAreas reads the current available areas, primary
 * first. RestoredGeometry shrinks and moves a saved rectangle onto the screen holding its top-left
 * corner, else the first one. CascadePosition steps a new window on from the last one.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace quenby {

std::vector<QRect> ScreenAreas() {
  std::vector<QRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas.push_back(screen->availableGeometry());
  return areas;
}

QRect RestoredGeometry(const QRect& saved, const std::vector<QRect>& screens) {
  if (screens.empty()) return saved;
  QRect area = screens.front();
  for (const QRect& screen : screens)
    if (screen.contains(saved.topLeft())) {
      area = screen;
      break;
    }
  const int width = std::min(saved.width(), area.width());
  const int height = std::min(saved.height(), area.height());
  // QRect's right() is left plus width minus 1, so the highest left is right minus width plus 1;
  // e.g. an area 0..1919 with width 800 allows left 0 to 1120.
  const int left = std::clamp(saved.left(), area.left(), area.right() - width + 1);
  const int top = std::clamp(saved.top(), area.top(), area.bottom() - height + 1);
  return {left, top, width, height};
}

QPoint CascadePosition(const QPoint& last, const QSize& size, const QRect& area, int step) {
  QPoint next = last + QPoint(step, step);
  // Each axis wraps to the area's edge on its own, so a window too wide but not too tall restarts
  // at the left and keeps its stepped top.
  if (next.x() + size.width() - 1 > area.right() || next.x() < area.left()) next.setX(area.left());
  if (next.y() + size.height() - 1 > area.bottom() || next.y() < area.top()) next.setY(area.top());
  return next;
}

}  // namespace quenby
