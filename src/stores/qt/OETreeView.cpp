/*
 * Reads a folder-list file on a worker thread, builds the folder tree there, and posts it to the
 * view. The view rebuilds its nodes, reselects the pending folder and restores the message that
 * was shown. It reports folder changes by passing on the selected folder's file name. Each read
 * carries a generation number, so a result for a file name since replaced is dropped; the
 * destructor stops the reader before the view goes.
 */
#include "stores/qt/OETreeView.h"

#include <sys/stat.h>

#include <vector>

#include "controls/ItemsEvents.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/CaseFold.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "platform/Paths.h"
#include "settings/GlobStrings.h"
#include "settings/StreamErrorText.h"
#include "settings/WideText.h"
#include "stores/OEFile.h"
#include "stores/OeFolderTree.h"
#include "stores/StoreFolder.h"

namespace quenby {
namespace {

constexpr int WM_OE_FOLDERS_READ = 1386;

class TFoldersReadEvent : public QEvent {
 public:
  explicit TFoldersReadEvent(std::uint64_t generation)
      : QEvent(EventType(WM_OE_FOLDERS_READ)), Generation(generation) {}
  // This is matched against Generation_ in event(); a mismatch means a newer read has started.
  const std::uint64_t Generation;
  TOeFolderNode Tree;    // built on the reading thread
  std::u16string Error;  // the reason the list could not be read
};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// On the reading thread: the folder tree, or the error. A crafted list
// of many records must not hold up the window, so the tree is built here.
void ReadFolders(TExtThread& thread, const std::string& name, TFoldersReadEvent& result) {
  // Break exceptions are rethrown so the thread stops; any other error is turned into Error text
  // and leaves Tree as it was constructed.
  try {
    std::vector<std::unique_ptr<Toe5_FolderInfo>> records;
    TOEFile file;
    // Null records are dropped, and CheckBreak after each record lets a stop end a long read
    // between records.
    file.OnFolder = [&](std::unique_ptr<Toe5_FolderInfo> info) {
      if (info) records.push_back(std::move(info));
      thread.CheckBreak();
    };
    file.OpenFile(name);
    if (!file.IsFoldersFile())
      throw EStreamError(TStreamErrorKind::Stream, name, "a mail folder, not a folder list");
    file.ReadTree();
    result.Tree = BuildOeFolderTree(std::move(records));
  } catch (const EBreakThread&) {
    throw;
  } catch (const EStreamError& e) {
    result.Error = Utf8ToUtf16(StreamErrorText(e));
  } catch (const std::exception& e) {
    result.Error =
        Utf8ToUtf16(StreamErrorText(EStreamError(TStreamErrorKind::Stream, name, e.what())));
  }
}

}  // namespace

TOeNode::TOeNode(const QString& name, std::unique_ptr<Toe5_FolderInfo> info)
    : TFolderNode(name, kType), Info_(std::move(info)) {}

TOETreeView::TOETreeView(QWidget* parent) : TFolderTreeView(parent) {}

TOETreeView::~TOETreeView() {
  // The reader posts to this tree: it ends before the tree goes.
  FreeThread(ReadThread_, true);
}

void TOETreeView::SetDbxFileName(const std::string& name) {
  // The comparison ignores case, so the same name in another case does not start a new read.
  if (SameTextUtf8(name, DbxFileName_)) return;
  DbxFileName_ = name;
  struct stat st {};
  // Only a regular file starts a read; for anything else the name is stored and the current tree
  // stays as it is.
  if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) StartRead();
}

void TOETreeView::StartRead() {
  // The old reader ends before the counter moves. For example, if read 3 is replaced by read 4, an
  // event from read 3 still queued is ignored in event().
  FreeThread(ReadThread_, true);
  const std::uint64_t generation = ++Generation_;
  const std::string name = DbxFileName_;
  // The thread posts to this view; the destructor's FreeThread ends the thread before the view
  // goes.
  TExtThread::Create(&ReadThread_, false, [this, generation, name](TExtThread& thread) {
    auto result = std::make_unique<TFoldersReadEvent>(generation);
    ReadFolders(thread, name, *result);
    // The posted event is handed over by release, so the unique_ptr no longer owns it.
    PostEvent(this, result.release());
  });
}

bool TOETreeView::event(QEvent* event) {
  AcceptPostedEvent(event);
  if (event->type() != EventType(WM_OE_FOLDERS_READ)) return TFolderTreeView::event(event);
  auto& read = *static_cast<TFoldersReadEvent*>(event);
  if (read.Generation != Generation_) return true;  // read for a name since replaced
  StatusText_ = QString::fromStdU16String(read.Error);
  // The message shown before the rebuild is shown again once its folder
  // is selected (SetMesgName holds it over the reload).
  const std::string key = MesgListView() ? MesgListView()->MesgName() : std::string();
  BuildTree(std::move(read.Tree));
  if (MesgListView() && !key.empty()) MesgListView()->SetMesgName(key);
  if (OnFoldersRead) OnFoldersRead(this);
  return true;
}

void TOETreeView::BuildTree(TOeFolderNode tree) {
  // The pending folder is found before the nodes take Info out of the tree, and it is matched
  // afterwards by address.
  const TOeFolderNode* pending = PendingOeFolder(tree, PendingFolderId_);
  TOeNode* select = nullptr;
  setUpdatesEnabled(false);
  clear();
  // Recursive: the tree is at most kOeMaxFolderDepth deep.
  const std::function<void(TOeFolderNode&, TOeNode*)> add = [&](TOeFolderNode& folder,
                                                                TOeNode* parent) {
    const bool isPending = &folder == pending;
    // Info moves into the node, leaving folder.Info empty, which is why the pending folder is
    // identified by address rather than by its contents.
    auto* node = new TOeNode(FromUtf8(folder.Name), std::move(folder.Info));
    if (parent)
      parent->addChild(node);
    else
      addTopLevelItem(node);
    if (isPending) select = node;
    for (auto& child : folder.Children) add(child, node);
  };
  // A tree without Info, as after a failed read, leaves the view empty.
  if (tree.Info) add(tree, nullptr);
  expandAll();
  setUpdatesEnabled(true);
  // select stays null when the pending folder is not in the new tree.
  SelectNode(select);
}

std::int32_t TOETreeView::FolderId() const {
  const auto* node = dynamic_cast<const TOeNode*>(SelectedNode());
  // The result is -1 when the selected node is not a folder node or nothing is selected.
  return node ? node->Info().FolderId : -1;
}

void TOETreeView::SetFolderId(std::int32_t id) {
  if (id <= 0) return;
  // The id is kept so that BuildTree selects it once the list is read; ids of zero or below are
  // ignored.
  PendingFolderId_ = id;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    auto* node = dynamic_cast<TOeNode*>(*it);
    if (node && node->Info().FolderId == id) return SelectNode(node);
  }
}

std::string TOETreeView::FolderPath(const TFolderNode* node) const {
  const auto* oeNode = dynamic_cast<const TOeNode*>(node);
  if (!oeNode || oeNode->Info().FolderFile.empty()) return {};
  // FolderFile is resolved against the folder that holds the list file.
  return TStoreFolder(ParentFolder(DbxFileName_)).ResolveLegacy(oeNode->Info().FolderFile);
}

void TOETreeView::DoFolderChange(TFolderNode* node) {
  const auto* oeNode = dynamic_cast<const TOeNode*>(node);
  // A folder without a file of its own fires no OnFolderChange.
  if (!oeNode || oeNode->Info().FolderFile.empty() || !OnFolderChange) return;
  OnFolderChange(this, FromUtf8(LegacyToUtf8(oeNode->Info().FolderFile)));
}

}  // namespace quenby
