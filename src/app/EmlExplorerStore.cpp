/*
 * Keeps a folder list of message files and its directory tree in step, and lets a search read a
 * folder on a worker thread. When the list's path changes, its handler moves the tree to that
 * folder. When the tree's selection changes, its handler moves the list there. Both handlers then
 * call OnFolderChanged. Folder names are compared after ExcludeTrailingBackslash, so "/mail/" and
 * "/mail" count as the same folder.
 */
#include <QPointer>
#include <filesystem>

#include "app/ExplorerStores.h"
#include "platform/Paths.h"
#include "stores/MesgFiles.h"
#include "stores/qt/DirTree.h"

namespace quenby {

namespace {

// Folders compare exactly: on Linux /Mail and /mail are two folders.
bool SameFolder(const std::string& a, const std::string& b) {
  return ExcludeTrailingBackslash(a) == ExcludeTrailingBackslash(b);
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

class TEmlExplorerStore : public TExplorerStore {
 public:
  std::unique_ptr<TMesgItems> MakeCollection() override {
    auto items = std::make_unique<TMesgFileItems>();
    // The list moved to another folder: the tree follows.
    items->OnPathChange = [this](TMesgFileItems&, const std::string& path) {
      // The tree is moved only when it exists, the path is a real folder, and the tree is not
      // already showing that folder.
      if (Tree_ && IsFolder(path) && !SameFolder(Tree_->SelectedPath(), path))
        Tree_->SelectPath(path);
      if (OnFolderChanged) OnFolderChanged();
    };
    return items;
  }

  std::string LocationKey() const override { return "Path"; }
  std::string Location(TMesgItems& items) const override {
    return static_cast<TMesgFileItems&>(items).Path();
  }
  TSearchSource SearchSource(TMesgItems& items) const override {
    const std::string path = Location(items);
    if (path.empty()) return {};
    // The path is captured by value, so the worker loads the folder the source named even if the
    // list has moved on since.
    return {path, [path](TExtThread& thread) {
              auto files = std::make_unique<TMesgFileItems>();
              files->LoadFolder(path, &thread);
              return std::unique_ptr<TMesgItems>(std::move(files));
            }};
  }

  // A message file opens its folder.
  std::string LocationOf(const std::string& path) const override {
    // For "/mail/a.eml", which is not a folder, the result is the parent "/mail". A folder path is
    // only stripped of its trailing separator.
    return ExcludeTrailingBackslash(IsFolder(path) ? path : ParentFolder(path));
  }
  TTreeChange SetLocation(TMesgItems& items, const std::string& path) override {
    static_cast<TMesgFileItems&>(items).SetPath(LocationOf(path));
    return TTreeChange::Keep;
  }

  QWidget* MakeTree(QWidget* parent, TMesgItems& items) override {
    auto* tree = new TDirTree(parent);
    // Tree_ is a QPointer, so once the widget is destroyed the list's path handler sees null and
    // leaves the tree alone.
    Tree_ = tree;
    auto* fileItems = &static_cast<TMesgFileItems&>(items);
    tree->ShowDrives();
    tree->OnFolderChange = [this, tree, fileItems](TFolderTreeView*, const QString&) {
      const std::string path = tree->SelectedPath();
      // Only a real move: selecting the list's own folder loads nothing again.
      if (!IsFolder(path) || SameFolder(path, fileItems->Path())) return;
      fileItems->SetPath(ExcludeTrailingBackslash(path));
      if (OnFolderChanged) OnFolderChanged();
    };
    // The tree opens on the list's current folder, if that folder exists.
    if (IsFolder(fileItems->Path())) tree->SelectPath(fileItems->Path());
    return tree;
  }

 private:
  QPointer<TDirTree> Tree_;
};

}  // namespace

std::unique_ptr<TExplorerStore> MakeEmlExplorerStore() {
  return std::make_unique<TEmlExplorerStore>();
}

}  // namespace quenby
