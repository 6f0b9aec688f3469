#include "controls/OrderButtonsLayout.h"

#include <algorithm>

namespace quenby {

TOrderButtonsLayout ArrangeOrderButtons(const TButtonPlace& client, int count, int captionWidth,
                                        bool vertical, int charWidth, int lineHeight,
                                        int rowHeight) {
  TOrderButtonsLayout layout{client, {}};
  if (count <= 0) return layout;
  TButtonPlace& area = layout.Client;
  const int buttonWidth = captionWidth + 2 * charWidth;
  if (vertical) {
    const int slot = std::max(rowHeight + lineHeight, area.Height / count);
    area.Height = std::max(area.Height, count * slot);
    area.Width = buttonWidth;
    for (int k = 0; k < count; ++k)
      layout.Buttons.push_back({area.Left,
                                area.Top + (slot - rowHeight - lineHeight) / 2 + slot * k,
                                buttonWidth, rowHeight});
  } else {
    const int slot = std::max(buttonWidth, area.Width / count);
    area.Width = std::max(area.Width, count * slot);
    area.Height = rowHeight + lineHeight;
    for (int k = 0; k < count; ++k)
      layout.Buttons.push_back(
          {area.Left + (slot - buttonWidth) / 2 + slot * k, area.Top, buttonWidth, rowHeight});
  }
  return layout;
}

}  // namespace quenby
