/*
 * Drives the Outlook Express folder-tree view through real and written folder lists.
 * SetDbxFileName starts a read off the GUI thread, and WaitFor handles events until the
 * OnFoldersRead callback has counted the build. The tests then check the rendered tree, the
 * selected folder id, the file names reported through OnFolderChange, and the status text. Each
 * test gets a fresh view and temporary directory from the fixture, so Builds starts at zero and
 * Files starts empty.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <fstream>

#include "DbxFixture.h"
#include "QtWait.h"
#include "settings/GlobStrings.h"
#include "stores/DbxLayout.h"
#include "stores/OeFolderTree.h"
#include "stores/qt/OETreeView.h"

namespace quenby::test {
namespace {

const std::string kStore = std::string(QUENBY_TEST_DATA) + "/dbx/";

// Renders a node and its descendants depth-first in child order, one name per line, indented two
// spaces per level, so that a whole tree compares as one string.
std::string Render(QTreeWidgetItem* item, int depth = 0) {
  std::string out = std::string(std::size_t(depth) * 2, ' ') +
                    static_cast<TFolderNode*>(item)->Name().toStdString() + "\n";
  for (int i = 0; i < item->childCount(); ++i) out += Render(item->child(i), depth + 1);
  return out;
}

class OETreeViewTest : public ::testing::Test {
 protected:
  // The language is loaded once for the whole suite, before any fixture constructs a view.
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }

  OETreeViewTest() {
    // Builds counts every finished read, failed ones included. Files logs, in order, each folder
    // file the view reports on a change.
    Tree.OnFoldersRead = [this](TOETreeView*) { ++Builds; };
    Tree.OnFolderChange = [this](TFolderTreeView*, const QString& file) { Files << file; };
  }

  // Gives an empty string when the view has no first node, as after a failed read.
  std::string Shown() { return Tree.FirstNode() ? Render(Tree.FirstNode()) : std::string(); }

  TTempDir Dir;
  TOETreeView Tree;
  int Builds = 0;
  QStringList Files;
};

TEST_F(OETreeViewTest, RealStoreSelectsItsInbox) {
  Tree.SetDbxFileName(kStore + "Folders.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 1; }));
  EXPECT_EQ(Shown(), "Outlook Express\n  Local Folders\n    Inbox\n    Outbox\n  Hotmail\n");
  EXPECT_TRUE(Tree.StatusText().isEmpty());
  // The view selects this folder on its own after the build; no SetFolderId call has been made
  // yet.
  EXPECT_EQ(Tree.FolderId(), 4);
  EXPECT_EQ(Files, QStringList{QStringLiteral("Inbox.dbx")});
  EXPECT_EQ(Tree.FolderPath(Tree.SelectedNode()), kStore + "Inbox.dbx");

  Tree.SetFolderId(5);
  EXPECT_EQ(Files.last(), QStringLiteral("Outbox.dbx"));
  // A folder without a file of its own is no message folder.
  Tree.SelectNode(static_cast<TFolderNode*>(Tree.FirstNode()->child(0)));
  EXPECT_EQ(Tree.FolderId(), 1);
  // Selecting the folder still updates the id, but no change is reported, so Files keeps its two
  // entries.
  EXPECT_EQ(Files.size(), 2);
  EXPECT_EQ(Tree.FolderPath(Tree.SelectedNode()), "");

  // The same name in another case is no new store.
  Tree.SetDbxFileName(kStore + "FOLDERS.DBX");
  // Events are handled, time passes, and events are handled again, so any read the new name had
  // started would have posted and been delivered before Builds is checked.
  QCoreApplication::processEvents();
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(Builds, 1);
}

TEST_F(OETreeViewTest, WithoutThePendingFolderTheFirstGrandchildIsSelected) {
  WriteFolderList(Dir.Path() + "Folders.dbx", {{0, 0, "Outlook Express", ""},
                                               {1, 0, "Local Folders", ""},
                                               {8, 1, "Box", "Box.dbx"},
                                               {7, 1, "Archive", "Archive.dbx"}});
  Tree.SetDbxFileName(Dir.Path() + "Folders.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 1; }));
  EXPECT_EQ(Shown(), "Outlook Express\n  Local Folders\n    Box\n    Archive\n");
  // Box comes first in the list although Archive has the lower id, so list order, not id order,
  // picks the grandchild.
  EXPECT_EQ(Tree.FolderId(), 8);
  EXPECT_EQ(Files, QStringList{QStringLiteral("Box.dbx")});
}

TEST_F(OETreeViewTest, ListReadForAReplacedNameIsThrownAway) {
  WriteFolderList(Dir.Path() + "Other.dbx",
                  {{0, 0, "Outlook Express", ""}, {1, 0, "Second store", ""}});
  Tree.SetDbxFileName(kStore + "Folders.dbx");
  // The first reader posts its list while no events are handled.
  QThread::msleep(300);
  // The name is replaced while the first list may still wait in the event queue, and that list
  // must be discarded.
  Tree.SetDbxFileName(Dir.Path() + "Other.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds >= 1; }));
  // A pause and one more round of events let any late post arrive, so Builds == 1 shows that the
  // stale list was not built.
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(Builds, 1);
  EXPECT_EQ(Shown(), "Outlook Express\n  Second store\n");
}

TEST_F(OETreeViewTest, UnreadableFolderListGivesTheErrorText) {
  Tree.SetDbxFileName(kStore + "Folders.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 1; }));
  // This is the same name in another directory, so a new read starts, and the failed read is
  // counted in Builds as well.
  std::ofstream(Dir.Path() + "folders.dbx", std::ios::binary) << "not a folder list at all";
  Tree.SetDbxFileName(Dir.Path() + "folders.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 2; }));
  EXPECT_FALSE(Tree.StatusText().isEmpty());
  EXPECT_EQ(Tree.FirstNode(), nullptr);
  // With no tree, the id falls back to -1.
  EXPECT_EQ(Tree.FolderId(), -1);
  // A message folder where the folder list was expected.
  Tree.SetDbxFileName(kStore + "Inbox.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 3; }));
  EXPECT_FALSE(Tree.StatusText().isEmpty());
}

// A crafted list of a long parent chain and a parent cycle: built off the
// GUI thread, shown to the depth limit, the cycle left out.
TEST_F(OETreeViewTest, CraftedChainShowsItsFirstLevels) {
  Tree.SetDbxFileName(std::string(QUENBY_TEST_DATA) + "/broken/folder-chain.dbx");
  ASSERT_TRUE(WaitFor([&] { return Builds == 1; }));
  std::size_t depth = 0;
  QTreeWidgetItem* node = Tree.FirstNode();
  ASSERT_NE(node, nullptr);
  // The cycle adds no second root.
  EXPECT_EQ(Tree.topLevelItemCount(), 1);
  EXPECT_EQ(node->childCount(), 1);  // "Local Folders", no cycle
  for (; node->childCount() > 0; node = node->child(0)) ++depth;
  // depth counts the edges down the first-child chain, so it equals the depth limit.
  EXPECT_EQ(depth, kOeMaxFolderDepth);
}

TEST_F(OETreeViewTest, DestroyedWhileReading) {
  auto tree = std::make_unique<TOETreeView>();
  tree->SetDbxFileName(kStore + "Folders.dbx");
  // The view goes away while its reader may still run. The next round of events delivers anything
  // the reader posted, and the test has no expectation beyond finishing.
  tree.reset();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quenby::test
