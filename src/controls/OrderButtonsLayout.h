#pragma once
// Where the buttons of an ordered list's button group go: a row of equal
// slots across the client width, or a column of equal slots down the
// client height, each button centred in its slot. Plain arithmetic, no Qt.

#include <vector>

namespace quenby {

struct TButtonPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TButtonPlace&) const = default;
};

struct TOrderButtonsLayout {
  TButtonPlace Client;  // the group's client area, grown to fit
  std::vector<TButtonPlace> Buttons;
};

// captionWidth: the widest caption; W, H, R: average character width,
// line height and row height of the dialog's font. Every button is
// captionWidth + 2W wide and R high. A slot is never narrower than a
// button, so buttons never overlap; with count <= 0 the client is kept.
TOrderButtonsLayout ArrangeOrderButtons(const TButtonPlace& client, int count, int captionWidth,
                                        bool vertical, int charWidth, int lineHeight,
                                        int rowHeight);

}  // namespace quenby
