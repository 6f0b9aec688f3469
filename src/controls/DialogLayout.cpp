#include "controls/DialogLayout.h"

#include <algorithm>

namespace quenby {

int ButtonSize(const TLayoutMetrics& m, int& width) {
  const int minWidth = MulDiv(50, m.W, 4);
  const int h = MulDiv(14, m.H, 8);
  if (h <= 28 && minWidth >= width) {
    width = minWidth;
    return h;
  }
  const int golden = MulDiv(100, width, 162);
  const int k = m.R > 0 ? golden / m.R : 0;
  if (k == 0) {
    width = MulDiv(162, m.R, 100);
    return m.R;
  }
  return k > 2 ? golden / k : golden;
}

TDialogFlow::TDialogFlow(TLayoutMetrics m, int screenWidth)
    : M(m), ScreenWidth(screenWidth), ClientWidth(10 * m.W), Y(m.H) {}

void TDialogFlow::EnsureClientWidth(int w) {
  if (w > ClientWidth) ClientWidth = std::min(w, ScreenWidth);
}

void TDialogFlow::MoveCursorTo(int y) {
  Y = std::max(Y, y);
}

void TDialogFlow::FitCaption(int captionWidth) {
  EnsureClientWidth(captionWidth + 3 * M.W);
  // Before the window is mapped its frame is unknown: the outer width is
  // the client width.
  EnsureClientWidth(2 * ClientWidth);
}

void TDialogFlow::FitHeightForButtons(int h) {
  const int need = Y + h + M.H;
  const int wide = MulDiv(162, need, 100);
  if (wide > ClientWidth) {
    // A tall dialog: the buttons sit right below the content. The screen
    // bounds this width as it bounds every other.
    ClientWidth = std::min(wide, ScreenWidth);
    ClientHeight = need;
    return;
  }
  int height = MulDiv(100, ClientWidth, 162);
  const int k = need > 0 ? height / need : 0;
  if (k > 1) height = MulDiv(100, ClientWidth / k, 162);
  const int contentBottom = Y - M.H;
  Y = height - std::max(MulDiv(100, height - contentBottom, 162), M.H + h);
  ClientHeight = height;
}

TDialogFlow::TOkCancel TDialogFlow::PlaceOkCancel(int captionWidth) {
  int w = captionWidth;
  const int h = ButtonSize(M, w);
  EnsureClientWidth(MulDiv(162, 2 * w, 100));
  FitHeightForButtons(h);
  int gap = MulDiv(100, ClientWidth - 2 * w, 362);
  if (gap < 0) {
    // The screen kept the dialog narrower than two buttons: they share
    // what there is, W apart.
    gap = 0;
    w = std::max(0, (ClientWidth - M.W) / 2);
  }
  return {{gap, Y, w, h}, {ClientWidth - gap - w, Y, w, h}};
}

TLayoutRect TDialogFlow::PlaceOkButton(int captionWidth) {
  int w = captionWidth;
  const int h = ButtonSize(M, w);
  EnsureClientWidth(w + 2 * M.W);
  FitHeightForButtons(h);
  return {(ClientWidth - w) / 2, Y, w, h};
}

std::vector<TLayoutRect> TDialogFlow::ArrangeButtons(int widestCaption, int count) {
  std::vector<TLayoutRect> out;
  if (count < 2) return out;
  const int a = widestCaption + 2 * M.W;
  EnsureClientWidth(2 * M.W + (a + 2 * M.W) * count);
  for (int k = 0; k < count; ++k) out.push_back({2 * M.W + (a + 2 * M.W) * k, Y, a, M.R});
  // The row is content like any other: what follows (OK and Cancel) goes
  // below it, not over it.
  MoveCursorTo(Y + M.R + M.H);
  return out;
}

TLayoutRect TDialogFlow::FitRadio(int left, int top, int widestItem, int items) {
  const TLayoutRect r{left, top, widestItem + M.W + 20, (items + 1) * M.H};
  MoveCursorTo(r.Bottom() + M.H);
  FitControl(r);
  return r;
}

void TDialogFlow::ArrangeTwoColumns(const std::vector<TLayoutRect>& left,
                                    std::vector<TColumnItem>& right) {
  if (left.empty() || right.empty()) return;
  int widest = 0;
  int bottom = 0;
  for (const TLayoutRect& r : left) {
    widest = std::max(widest, r.Width);
    bottom = std::max(bottom, r.Bottom());
  }
  for (const TColumnItem& item : right) widest = std::max(widest, item.Rect.Width);
  EnsureClientWidth(6 * M.W + 2 * widest);
  const int middle = ClientWidth / 2;
  Y = left.front().Top;
  for (TColumnItem& item : right) {
    item.Rect.Top = Y;
    Y += item.Rect.Height;
    item.Rect.Left = middle + (item.IsLabel ? M.W : 2 * M.W);
    Y += item.IsLabel ? 5 : M.H;
  }
  MoveCursorTo(bottom + M.H);
}

}  // namespace quenby
