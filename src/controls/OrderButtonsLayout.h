#pragma once
// Where the buttons of an ordered list's button group go: a row of equal
// slots across the client width, or a column of equal slots down the
// client height, each button centred in its slot. Plain arithmetic, no Qt.

#include <vector>

#include "controls/DialogLayout.h"

namespace quenby {

struct TOrderButtonsLayout {
  TLayoutRect Client;  // the group's client area, grown to fit
  std::vector<TLayoutRect> Buttons;
};

// captionWidth: the widest caption; m: the dialog's metrics. Every
// button is captionWidth + 2W wide and R high. A slot is never narrower
// than a button, so buttons never overlap; with count <= 0 the client is
// kept.
TOrderButtonsLayout ArrangeOrderButtons(const TLayoutRect& client, int count, int captionWidth,
                                        bool vertical, const TLayoutMetrics& m);

}  // namespace quenby
