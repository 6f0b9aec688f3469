/*
 * Implements the folder tree. On the GUI thread, a listing marks every child of a level not Found,
 * finds or adds each name the probe returns, deletes the rest and sorts, all inside a
 * Begin/EndTreeUpdate pair. Worker threads never touch nodes: the two folder monitors, the probe's
 * late answers and the sub-folder checks post events through a shared guard, and event() turns
 * each event into a listing of the matching level. A listing may delete the selected node, so it
 * sets SelectionMoved_ and FollowSelection then handles the new selection as a folder change.
 */
#include "stores/qt/DirTree.h"

#include <QCollator>
#include <QEvent>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "controls/ItemsEvents.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "transfer/InotifyHub.h"
#include "transfer/MonitorFolders.h"

namespace quenby {
namespace {

// These numbers pass through EventType both when a worker posts and when event() compares, so a
// post and its check must use the same constant.
constexpr int WM_DIR_CHANGED = 1375;
constexpr int QUENBY_SUBFOLDERS = 1402;
constexpr int QUENBY_LATE_LISTING = 1403;

// ParentLevel relists the selected node's own level (its siblings); SelectedLevel relists its
// children.
enum TWhichMonitor { ParentLevel, SelectedLevel };

class TDirChangedEvent : public QEvent {
 public:
  explicit TDirChangedEvent(TWhichMonitor which)
      : QEvent(EventType(WM_DIR_CHANGED)), Which(which) {}
  TWhichMonitor Which;
};

class TSubfoldersEvent : public QEvent {
 public:
  explicit TSubfoldersEvent(std::vector<std::pair<std::string, bool>> results)
      : QEvent(EventType(QUENBY_SUBFOLDERS)), Results(std::move(results)) {}
  // Each pair holds a folder path with a trailing '/' and whether that folder has sub-folders.
  std::vector<std::pair<std::string, bool>> Results;
};

class TLateListingEvent : public QEvent {
 public:
  explicit TLateListingEvent(std::string path)
      : QEvent(EventType(QUENBY_LATE_LISTING)), Path(std::move(path)) {}
  std::string Path;
};

QString Caption(const std::string& text) {
  return QString::fromStdString(text);
}

QString RootCaption(const std::string& root) {
  return Caption(root == "/" ? root : ExcludeTrailingBackslash(root));
}

std::string HomeFolder() {
  const char* home = ::getenv("HOME");
  // Empty when HOME is unset, so RootsOf then gets an empty home folder.
  return home ? home : "";
}

std::string ReadMountInfo() {
  // When the file cannot be opened, nothing is copied and the text returned is empty.
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Workers post to the tree through this; the tree clears it first thing
// when it goes, so nothing is posted to a dead tree.
struct TDirTree::TPostGuard {
  std::mutex Mutex;
  QObject* Target = nullptr;
  // The destructor clears Target under this same mutex, so each event either reaches a live tree
  // or is deleted here.
  void Post(QEvent* event) {
    std::lock_guard lock(Mutex);
    if (Target)
      PostEvent(Target, event);
    else
      delete event;
  }
};

// ---- TDirNode ----

TDirNode::TDirNode(std::string diskName, const QString& caption)
    : TFolderNode(caption), DiskName_(std::move(diskName)) {}

bool TDirNode::operator<(const QTreeWidgetItem& other) const {
  // thread_local gives each thread one collator, built on first use; numeric mode sorts "dir2"
  // before "dir10".
  thread_local const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
  }();
  const int order = collator.compare(text(0), other.text(0));
  if (order != 0) return order < 0;
  // When captions tie, the names are compared byte for byte, so "Mail" and "mail" always come out
  // in the same order; the cast takes the other item to be a TDirNode.
  return DiskName_ < static_cast<const TDirNode&>(other).DiskName_;
}

// ---- TDirTree ----

TDirTree::TDirTree(QWidget* parent, std::chrono::milliseconds settleTime)
    : TFolderTreeView(parent), Guard_(std::make_shared<TPostGuard>()) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  DesktopPath_ = SpecialFolder(TSpecialFolder::Desktop);
  // Target is set before the monitors start, so their first posts reach the tree.
  Guard_->Target = this;
  // Each monitor stores its thread in ref and is reached later only through it (see
  // DoFolderChange); it watches no folder until the first folder change.
  const auto start = [&](TThreadRef& ref, TWhichMonitor which) {
    auto* monitor = new TMonitorFolder(
        &ref, {},
        [guard = Guard_, which](TMonitorFolder&) { guard->Post(new TDirChangedEvent(which)); },
        settleTime);
    // Folder names only: file writes in a folder do not change the tree.
    monitor->NotifyFilter = nfDirName;
  };
  start(ParentMonitor_, ParentLevel);
  start(SelectedMonitor_, SelectedLevel);
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { Expanded(item); });
  // Late answers arrive on another thread, so they are posted, never applied directly.
  Probe_.OnLate = [guard = Guard_](const std::string& path) {
    guard->Post(new TLateListingEvent(path));
  };
}

TDirTree::~TDirTree() {
  // From here on, any DoFolderChange called during the rest of destruction returns at once.
  Destroying_ = true;
  {
    std::lock_guard lock(Guard_->Mutex);
    // Target is cleared before the monitors are freed, so a monitor that fires while stopping
    // posts nothing.
    Guard_->Target = nullptr;
  }
  FreeThread(ParentMonitor_, true);
  FreeThread(SelectedMonitor_, true);
}

void TDirTree::BeginTreeUpdate() {
  // Calls nest: only the outermost Begin turns off painting and signals, and only the matching End
  // turns them back on and fires OnTreeUpdated, once.
  if (UpdateDepth_++ == 0) {
    setUpdatesEnabled(false);
    blockSignals(true);
  }
}

void TDirTree::EndTreeUpdate() {
  if (--UpdateDepth_ != 0) return;
  blockSignals(false);
  setUpdatesEnabled(true);
  if (OnTreeUpdated) OnTreeUpdated(*this);
}

TDirNode* TDirTree::RootNode() const {
  return static_cast<TDirNode*>(topLevelItem(0));
}

TDirNode* TDirTree::CurrentNode() const {
  return static_cast<TDirNode*>(currentItem());
}

// A root's DiskName carries its trailing '/', so names simply concatenate. For example, root
// "/home/me/" with child "Mail" gives "/home/me/Mail/"; the top node gives "".
std::string TDirTree::NodePath(const TDirNode* node) const {
  if (!node || node == RootNode()) return {};
  const auto* parent = static_cast<const TDirNode*>(node->parent());
  if (parent == RootNode()) return node->DiskName();
  return NodePath(parent) + node->DiskName() + "/";
}

std::string TDirTree::SelectedPath() const {
  const TDirNode* node = CurrentNode();
  return !node || node == RootNode() ? DesktopPath_ : NodePath(node);
}

// This is a linear scan comparing exact bytes; it returns null when no child has that name.
TDirNode* TDirTree::ChildNamed(QTreeWidgetItem* parent, const std::string& name) const {
  for (int i = 0; i < parent->childCount(); ++i) {
    auto* child = static_cast<TDirNode*>(parent->child(i));
    if (child->DiskName() == name) return child;
  }
  return nullptr;
}

TDirNode* TDirTree::AddChild(QTreeWidgetItem* parent, std::string name, const QString& caption) {
  auto* node = new TDirNode(std::move(name), caption);
  // Until the worker has looked, a folder may have sub-folders.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  parent->addChild(node);
  return node;
}

TDirNode* TDirTree::FindNode(const std::string& path) const {
  TDirNode* root = RootNode();
  // Walk splits the path into a root and components. Null from Walk, a missing top node or any
  // missing level makes the result null.
  const auto walk = Paths_.Walk(path);
  if (!root || !walk) return nullptr;
  TDirNode* node = ChildNamed(root, walk->Root);
  for (const std::string& name : walk->Components) {
    if (!node) return nullptr;
    node = ChildNamed(node, name);
  }
  return node;
}

void TDirTree::DeleteUnfound(QTreeWidgetItem* parent) {
  // The loop runs backwards so that deleting a child does not shift the indexes still to be
  // visited.
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    auto* child = static_cast<TDirNode*>(parent->child(i));
    if (child->Found) continue;
    // A selection inside the doomed node moves to parent first, so that Qt
    // never picks a neighbour, and the move is handled after the update.
    for (QTreeWidgetItem* item = currentItem(); item; item = item->parent()) {
      if (item != child) continue;
      setCurrentItem(parent);
      SelectionMoved_ = true;
      break;
    }
    delete child;
  }
}

void TDirTree::SortChildren(QTreeWidgetItem* node) {
  // While Sorting_ is set, DoFolderChange and Expanded do no listing for signals Qt sends during
  // the reorder.
  Sorting_ = true;
  node->sortChildren(0, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  Sorting_ = false;
}

void TDirTree::ShowDrives() {
  if (!RootNode()) {
    // The top node has an empty DiskName, so NodePath and SelectedPath treat it as having no path.
    auto* root = new TDirNode({}, QString::fromStdU16String(LangText(lang::disk_type::MyComp)));
    addTopLevelItem(root);
    root->setExpanded(true);
  }
  RefreshDrives();
}

void TDirTree::RefreshDrives() {
  TDirNode* root = RootNode();
  if (!root) return;
  std::vector<std::string> roots;
  // A mount that does not answer stays listed: it is a folder of its own.
  for (std::string& path : TDirPaths::RootsOf(ParseMountInfo(ReadMountInfo()), HomeFolder()))
    if (Probe_.IsFolder(path).value_or(true)) roots.push_back(std::move(path));
  // Paths_ gets the new roots before the nodes are rebuilt, so Walk and FindNode resolve paths
  // against the same roots.
  Paths_.SetRoots(roots);
  BeginTreeUpdate();
  // This is a mark-and-sweep: every root node is unmarked, each root still present is marked, and
  // DeleteUnfound removes the rest.
  for (int i = 0; i < root->childCount(); ++i)
    static_cast<TDirNode*>(root->child(i))->Found = false;
  for (const std::string& path : roots) {
    TDirNode* node = ChildNamed(root, path);
    if (!node) node = AddChild(root, path, RootCaption(path));
    node->Found = true;
  }
  DeleteUnfound(root);
  SortChildren(root);
  EndTreeUpdate();
  // Sub-folder checks for the roots run on a worker; their indicators are set when the
  // TSubfoldersEvent arrives.
  QuerySubfolders(roots);
}

bool TDirTree::KeepsHidden(const std::string& childPath) const {
  // The prefix test includes the trailing '/'. For example, Keep_ "/home/me/.config/app/" keeps
  // childPath "/home/me/.config/" but not "/home/me/.c/".
  return Keep_.starts_with(childPath) ||
         (CurrentNode() && CurrentNode() != RootNode() && SelectedPath().starts_with(childPath));
}

void TDirTree::LoadChildren(TDirNode* node) {
  if (!node || node == RootNode()) return;
  const std::string path = NodePath(node);
  // No answer in time: the level stays as it is until the answer comes.
  std::optional<std::vector<std::string>> names = Probe_.ListSubfolders(path);
  if (!names) return;
  BeginTreeUpdate();
  for (int i = 0; i < node->childCount(); ++i)
    static_cast<TDirNode*>(node->child(i))->Found = false;
  std::vector<std::string> paths;
  for (std::string& name : *names) {
    // childPath ends in '/' like NodePath, so FindNode, KeepsHidden and the sub-folder results all
    // see paths in the same form.
    const std::string childPath = path + name + "/";
    if (IsHiddenName(name) && !KeepsHidden(childPath)) continue;
    TDirNode* child = ChildNamed(node, name);
    if (!child) child = AddChild(node, name, Caption(name));
    child->Found = true;
    paths.push_back(childPath);
  }
  DeleteUnfound(node);
  SortChildren(node);
  // A folder with no sub-folders left is collapsed and loses its expand indicator.
  if (node->childCount() == 0) {
    node->setExpanded(false);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  }
  EndTreeUpdate();
  // Only the children just listed are checked; hidden names that were skipped are never queried.
  QuerySubfolders(std::move(paths));
}

void TDirTree::QuerySubfolders(std::vector<std::string> paths) {
  if (paths.empty()) return;
  // A stat per sub-folder can take seconds on a network mount: a worker of
  // its own, which frees itself and posts through the guard.
  TExtThread::Create(nullptr, false, [guard = Guard_, paths = std::move(paths)](TExtThread&) {
    std::vector<std::pair<std::string, bool>> results;
    results.reserve(paths.size());
    // HasSubfolders is called directly here, not through the probe, because this runs off the GUI
    // thread.
    for (const std::string& path : paths) results.emplace_back(path, HasSubfolders(path));
    guard->Post(new TSubfoldersEvent(std::move(results)));
  });
}

// A node's level is its parent's list of children; for a root, that list is the roots themselves,
// which RefreshDrives rebuilds.
void TDirTree::ReloadLevelOf(TDirNode* node) {
  if (!node || node == RootNode()) return;
  auto* parent = static_cast<TDirNode*>(node->parent());
  if (parent == RootNode())
    RefreshDrives();
  else
    LoadChildren(parent);
}

void TDirTree::DoFolderChange(TFolderNode* current) {
  if (Destroying_) return;
  // Cleared so that only a move made by the listings in this call counts.
  SelectionMoved_ = false;
  auto* node = static_cast<TDirNode*>(current);
  // The outer pair makes every nested listing a single update, with signals blocked throughout.
  BeginTreeUpdate();
  if (!Sorting_ && node) {
    const std::string path = NodePath(node);
    if (node == RootNode()) {
      RefreshDrives();
    } else {
      ReloadLevelOf(node);
      // The node is looked up again by path; if its folder vanished, node is null and both
      // monitors stop watching.
      node = FindNode(path);
      // A root also gets its own children listed here; deeper nodes are listed only by expansion
      // or monitor events.
      if (node && node->parent() == RootNode()) LoadChildren(node);
    }
  }
  // A listing moved the selection, so the change is handled again for the new current node, and
  // OnFolderChange fires from that call instead of this one.
  if (SelectionMoved_) {
    EndTreeUpdate();
    FollowSelection();
    return;
  }
  auto* parentMonitor = static_cast<TMonitorFolder*>(ParentMonitor_.load());
  auto* selectedMonitor = static_cast<TMonitorFolder*>(SelectedMonitor_.load());
  if (node && node != RootNode()) {
    const auto* parent = static_cast<const TDirNode*>(node->parent());
    // For a root node, its parent is the top node, whose NodePath is empty.
    parentMonitor->WatchFolder(ExcludeTrailingBackslash(NodePath(parent)));
    selectedMonitor->WatchFolder(NodePath(node));
    if (node->childCount() == 0) node->setExpanded(false);
  } else {
    parentMonitor->WatchFolder({});
    selectedMonitor->WatchFolder({});
  }
  EndTreeUpdate();
  if (OnFolderChange) OnFolderChange(this, QString::fromStdString(SelectedPath()));
}

void TDirTree::FollowSelection() {
  // exchange clears the flag before the nested call, so each recorded move is followed exactly
  // once.
  if (std::exchange(SelectionMoved_, false) && CurrentNode()) DoFolderChange(CurrentNode());
}

void TDirTree::Expanded(QTreeWidgetItem* item) {
  // Expansions made by the tree's own updates (setExpanded while a path is being selected) or by
  // sorting start no listing.
  if (Sorting_ || UpdateDepth_ > 0) return;
  LoadChildren(static_cast<TDirNode*>(item));
  FollowSelection();
}

void TDirTree::SelectPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return;
  std::string target = IncludeTrailingBackslash(path);
  // Choosing the already selected folder again only relists its level.
  if (CurrentNode() && target == SelectedPath()) {
    ReloadLevelOf(CurrentNode());
    FollowSelection();
    return;
  }
  // IsFolder here treats a folder that does not answer as missing, so the climb goes past it; an
  // empty result means no ancestor exists, and only the roots are refreshed.
  target = TDirPaths::ClimbToExisting(target, [this](const std::string& folder) {
    return Probe_.IsFolder(folder).value_or(false);
  });
  if (target.empty()) {
    RefreshDrives();
    return;
  }
  if (!RootNode()) ShowDrives();
  if (target == DesktopPath_) {
    SelectNode(RootNode());
    return;
  }
  // Keep_ makes the listings below keep hidden folders on the way to target; it is cleared once
  // the target is selected.
  Keep_ = target;
  BeginTreeUpdate();
  auto walk = Paths_.Walk(target);
  TDirNode* node = walk ? ChildNamed(RootNode(), walk->Root) : nullptr;
  // A root not yet listed, such as a volume mounted since, refreshes the roots once before the
  // walk is retried.
  if (!node) {
    RefreshDrives();
    walk = Paths_.Walk(target);
    node = walk ? ChildNamed(RootNode(), walk->Root) : nullptr;
  }
  // Each level on the way is listed, so the chain shows its siblings too.
  std::string at = node ? NodePath(node) : std::string();
  for (std::size_t i = 0; node && walk && i < walk->Components.size(); ++i) {
    LoadChildren(node);
    node = FindNode(at);
    if (!node) break;
    const std::string& name = walk->Components[i];
    TDirNode* child = ChildNamed(node, name);
    // A name the listing did not return (for example, a level whose probe did not answer in time)
    // is added anyway, so the chain still reaches target.
    if (!child) child = AddChild(node, name, Caption(name));
    node->setExpanded(true);
    node = child;
    at += name + "/";
  }
  EndTreeUpdate();
  SelectNode(node);
  Keep_.clear();
  FollowSelection();
}

bool TDirTree::event(QEvent* e) {
  AcceptPostedEvent(e);
  if (e->type() == EventType(WM_DIR_CHANGED)) {
    // A listing under way reads the change itself.
    if (UpdateDepth_ > 0) return true;
    TDirNode* node = CurrentNode();
    // Nothing is relisted when the top node is selected or nothing is.
    if (node && node != RootNode()) {
      if (static_cast<TDirChangedEvent*>(e)->Which == ParentLevel)
        ReloadLevelOf(node);
      else
        LoadChildren(node);
      FollowSelection();
    }
    return true;
  }
  if (e->type() == EventType(QUENBY_LATE_LISTING)) {
    // A folder answered after its time: its level is listed now.
    if (UpdateDepth_ > 0) return true;
    TDirNode* node = FindNode(static_cast<TLateListingEvent*>(e)->Path);
    if (node && node != RootNode()) {
      LoadChildren(node);
      FollowSelection();
    }
    return true;
  }
  if (e->type() == EventType(QUENBY_SUBFOLDERS)) {
    // Only nodes still without children take the answer; a node listed in the meantime keeps the
    // indicator its listing gave it.
    for (const auto& [path, has] : static_cast<TSubfoldersEvent*>(e)->Results) {
      TDirNode* node = FindNode(path);
      if (node && node->childCount() == 0)
        node->setChildIndicatorPolicy(has ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicator);
    }
    return true;
  }
  return QTreeWidget::event(e);
}

}  // namespace quenby
