#pragma once
// The dialog builder's layout arithmetic as plain numbers, so that it can
// be checked against any font. A dialog grows downwards from a cursor (the
// top of the next row) and widens itself when a control would not fit,
// never beyond the screen's work area. The final proportions and the
// button row follow the golden ratio 162:100. Every product uses MulDiv's
// rounding (nearest, halves away from zero).

#include <vector>

#include "controls/DialogUnits.h"

namespace quenby {

// W: average character width; H: line height; R = H + 8: the height of
// edits, combo boxes and simple buttons.
struct TLayoutMetrics {
  int W = 0;
  int H = 0;
  int R = 0;
  static TLayoutMetrics FromCharSize(TCharSize size) {
    return {size.Width, size.Height, size.Height + 8};
  }
};

struct TLayoutRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TLayoutRect&) const = default;
};

// The standard button (50 x 14 dialog units) when the font is small and
// the caption fits; else a golden-ratio size for the caption. width is the
// caption width + 2W on entry and the button width on return; returns the
// button height.
int ButtonSize(const TLayoutMetrics& m, int& width);

// The state of one dialog being built.
struct TDialogFlow {
  TLayoutMetrics M;
  int ScreenWidth = 0;  // of the work area: the client width never exceeds it
  int ClientWidth = 0;
  int ClientHeight = 0;
  int Y = 0;  // the cursor

  TDialogFlow() = default;
  // Client width 10W, cursor at the top margin.
  TDialogFlow(TLayoutMetrics m, int screenWidth);

  int LeftMargin() const { return M.W; }
  int TopMargin() const { return M.H; }
  int InnerWidth() const { return ClientWidth - 2 * M.W; }

  void EnsureClientWidth(int w);
  void FitControl(const TLayoutRect& r) { EnsureClientWidth(r.Right() + M.W); }
  void MoveCursorTo(int y);
  // A new dialog's caption: room for it + 3W, and twice the initial width.
  void FitCaption(int captionWidth);

  // Client height and cursor for a button row of height h under the
  // content; also widens a tall dialog to 162:100 (within the screen).
  void FitHeightForButtons(int h);

  struct TOkCancel {
    TLayoutRect Ok, Cancel;
  };
  // OK and Cancel for the wider caption width (caption + 2W), the free
  // width divided 100:162:100. The gap never goes negative and the two
  // buttons never overlap, however narrow the screen.
  TOkCancel PlaceOkCancel(int captionWidth);
  // One centred button (caption width + 2W given).
  TLayoutRect PlaceOkButton(int captionWidth);

  // count buttons a := widestCaption + 2W wide in one row at the cursor,
  // which goes below the row (+ R + H); nothing for fewer than two.
  std::vector<TLayoutRect> ArrangeButtons(int widestCaption, int count);

  // A radio group at (left, top) with items: widest item + W + 20 by
  // (items + 1) x H; the cursor goes below it.
  TLayoutRect FitRadio(int left, int top, int widestItem, int items);

  struct TColumnItem {
    TLayoutRect Rect;
    bool IsLabel = false;
  };
  // Moves the right controls beside the left ones (both already placed one
  // below another); nothing when either list is empty.
  void ArrangeTwoColumns(const std::vector<TLayoutRect>& left, std::vector<TColumnItem>& right);
};

}  // namespace quenby
