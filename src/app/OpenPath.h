#pragma once
// Opening a store or a message file named by path (the command line, a
// later start of the program): in the window that shows it already, or in
// a new one.

#include <string>

namespace quenby {

class TManagerForm;
class TTaskForm;
struct TExplorerContext;

// The open window that shows path (an explorer's store, a message window's
// file); null when none does.
TTaskForm* WindowShowing(const TManagerForm& manager, const std::string& path);

// That window, brought to the front, or else a new explorer of the fitting kind, or a message
// window for a message file. Null when the message file could not be
// shown (said).
TTaskForm* OpenPath(TManagerForm& manager, const TExplorerContext& context,
                    const std::string& path);

}  // namespace quenby
