/*
 * Decides the visibility and enabled state of an ordered-list action from what the model offers
 * and the selected row.
 */
#include "controls/IOrderList.h"

namespace quenby {

TOrderActionState OrderActionState(const IOrderList& list, TOrderOperation operation,
                                   int selected) {
  if (!list.Supports(operation)) return {};
  // With Count 3, a selected 2 is a line. Move down then checks 2 < 2 and is off, while move up is
  // on; -1 disables all but add.
  const bool isLine = selected >= 0 && selected < list.Count();
  switch (operation) {
    case ooAdd: return {true, list.CanAdd()};
    case ooDelete: return {true, isLine && list.CanDelete(selected)};
    case ooMoveDown: return {true, isLine && selected < list.Count() - 1};
    case ooMoveUp: return {true, isLine && selected > 0};
    default: return {true, isLine};
  }
}

}  // namespace quenby
