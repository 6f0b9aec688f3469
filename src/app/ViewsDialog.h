#pragma once
// Which parts of a window show: the status bar, and for an explorer
// window also the folder tree (for kinds that may have one) and the
// message pane.

namespace quenby {

class TTaskForm;

// OK sets the window's views; OK or Cancel, the window arranges its panes
// afterwards. True when closed with OK.
bool EditViews(TTaskForm& window);

}  // namespace quenby
