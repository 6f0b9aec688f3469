/*
 * Places the buttons of an ordered list's button group in equal slots, one slot per button, and
 * grows the client area when the slots do not fit. For example, a horizontal group with client
 * width 300, 3 buttons, a 50-wide caption and W = 8 gives buttons 66 wide in 100-wide slots, at
 * left offsets 17, 117 and 217.
 */
#include "controls/OrderButtonsLayout.h"

#include <algorithm>

namespace quenby {

TOrderButtonsLayout ArrangeOrderButtons(const TLayoutRect& client, int count, int captionWidth,
                                        bool vertical, const TLayoutMetrics& m) {
  TOrderButtonsLayout layout{client, {}};
  if (count <= 0) return layout;
  TLayoutRect& area = layout.Client;
  const int buttonWidth = captionWidth + 2 * m.W;
  if (vertical) {
    // A vertical slot is never shorter than one button plus the gap H. If the client is too short,
    // its height grows to count slots.
    const int slot = std::max(m.R + m.H, area.Height / count);
    area.Height = std::max(area.Height, count * slot);
    area.Width = buttonWidth;
    for (int k = 0; k < count; ++k)
      layout.Buttons.push_back(
          {area.Left, area.Top + (slot - m.R - m.H) / 2 + slot * k, buttonWidth, m.R});
  } else {
    const int slot = std::max(buttonWidth, area.Width / count);
    area.Width = std::max(area.Width, count * slot);
    // A row is exactly one button plus H high, whatever the client height was.
    area.Height = m.R + m.H;
    for (int k = 0; k < count; ++k)
      layout.Buttons.push_back(
          {area.Left + (slot - buttonWidth) / 2 + slot * k, area.Top, buttonWidth, m.R});
  }
  return layout;
}

}  // namespace quenby
