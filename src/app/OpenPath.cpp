/*
 * Finds or makes the window for a path handed to the program. WindowShowing makes the path
 * absolute and walks the manager's task windows. A message-file path matches a message window by
 * its file name. Any other path matches an explorer whose reader kind and location agree with the
 * path. ShowPath reuses such a window, or else opens the message file or a new explorer of the
 * path's kind, and OpenPath raises whatever it got.
 */
#include "app/OpenPath.h"

#include <filesystem>

#include "app/MEditForm.h"
#include "app/ManagerForm.h"
#include "app/TriForm.h"
#include "platform/Paths.h"

namespace quenby {

namespace {

// Two names of one file or folder (links, a trailing separator); names of
// what does not exist compare as written.
bool SamePlace(const std::string& a, const std::string& b) {
  // Empty names never match, so a window with no file or location is never picked.
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  // equivalent reports an error when either name does not exist; both are then compared as text
  // after ExcludeTrailingBackslash.
  return error ? ExcludeTrailingBackslash(a) == ExcludeTrailingBackslash(b) : same;
}

// All must hold: a store, items, the same reader kind as the path's, and the window's location
// equal to the location the store gives for path.
bool ExplorerShows(TTriForm& window, const std::string& path) {
  TExplorerStore* store = window.Store();
  return store && window.Items() &&
         ReaderKind(window.MesgExplKind()) == ReaderKind(ExplKindOfPath(path)) &&
         SamePlace(window.Location(), store->LocationOf(path));
}

}  // namespace

TTaskForm* WindowShowing(const TManagerForm& manager, const std::string& path) {
  // Made absolute once, so every window is compared against the same form of the name.
  const std::string absolute = AbsolutePath(path);
  const bool messageFile = IsMessageFilePath(absolute);
  for (TTaskForm* window : manager.TaskWindows()) {
    if (messageFile) {
      if (auto* mesg = qobject_cast<TMEditForm*>(window);
          mesg && SamePlace(mesg->FileName(), absolute))
        return window;
    } else if (auto* explorer = qobject_cast<TTriForm*>(window);
               explorer && ExplorerShows(*explorer, absolute)) {
      return window;
    }
  }
  return nullptr;
}

namespace {

TTaskForm* ShowPath(TManagerForm& manager, const TExplorerContext& context,
                    const std::string& path) {
  // An existing window wins, so opening the same path twice raises it rather than making a second
  // window.
  if (TTaskForm* shown = WindowShowing(manager, path)) return shown;
  if (IsMessageFilePath(path)) return OpenMessageFile(manager, context, path);
  TTriForm* window = NewExplorer(manager, context, ExplKindOfPath(path));
  window->OpenLocation(path);
  return window;
}

}  // namespace

TTaskForm* OpenPath(TManagerForm& manager, const TExplorerContext& context,
                    const std::string& path) {
  TTaskForm* window = ShowPath(manager, context, path);
  // Above the windows restored or opened before: the user asked for this one.
  if (window) BringToFront(window);
  return window;
}

}  // namespace quenby
