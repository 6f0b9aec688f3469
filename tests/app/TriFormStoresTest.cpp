// The explorer window over the bundled sample stores, through the stores
// this build registers.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ExplorerTest.h"
#include "QtWait.h"
#include "TempDir.h"
#include "app/DropVirtualMesgs.h"
#include "app/ManagerForm.h"
#include "app/MesgPane.h"
#include "app/OpenPath.h"
#include "app/Screenshot.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "controls/ActionRouter.h"
#include "controls/MessageForm.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/FolderTreeView.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Shell.h"
#include "settings/GlobStrings.h"
#include "settings/IniFile.h"
#include "stores/qt/DirTree.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// File dialogs that never open. OpenFile counts each call in Asked and returns Open, and SaveFile
// returns Save, so each test sets the answer before the action that asks for it.
class TNoDialogs : public IStoreDialogs {
 public:
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
    ++Asked;
    return Open;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                   const QString&) override {
    return Save;
  }
  QString Save, Open;
  // Tests expect 0 where opening or restoring a store must go by its path alone, with no dialog.
  int Asked = 0;
};

class TriFormStoresTest : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    // The context takes the stores this build registers and sends every file dialog to Dialogs_.
    Context_ = BuiltInExplorerContext(nullptr, &Dialogs_);
    StartManager();
  }

  TTriForm* Open(const std::string& path) {
    // ExplKindOfPath picks the window's kind from the path, so a store folder, a single .dbx file
    // and an mbox file each get an explorer of their own kind.
    TTriForm* window = NewExplorer(*Manager_, Context_, ExplKindOfPath(path));
    window->OpenLocation(path);
    // Waits up to 20 seconds for rows to appear and for loading to end; a store that opens empty
    // fails here, with its path in the message.
    EXPECT_TRUE(
        test::WaitFor([&] { return window->MesgList()->Count() > 0 && !window->Loading(); }, 20000))
        << path;
    return window;
  }
  // The subject the pane shows for row, decoded as the pane decodes it.
  static QString SubjectOfRow(TTriForm* window, int row) {
    TMimeMessage message;
    window->Items()->ItemAt(row)->LoadMessage(message, true);
    // The raw subject is decoded the way the pane decodes it, so an encoded subject compares equal
    // to the line the pane prints.
    const std::u16string subject = message.DecodeText(message.RawSubject());
    return QString::fromUtf16(subject.data(), static_cast<qsizetype>(subject.size()));
  }
  void ShowsFirstAndLast(TTriForm* window) {
    // With a single row, last is 0 and both passes of the loop check row 0.
    const int last = window->MesgList()->Count() - 1;
    for (int row : {0, last}) {
      window->MesgList()->SetItemIndex(row);
      const QString subject = SubjectOfRow(window, row);
      EXPECT_TRUE(test::WaitFor([&] {
        // The trailing newline anchors the match at the end of the subject line, so a subject that
        // is only the start of a longer one does not pass.
        return PaneText(window).contains(QStringLiteral("Subject: ") + subject + u'\n');
      })) << row
          << " " << subject.toStdString() << "\n"
          << PaneText(window).toStdString();
    }
  }

  // A fixture member, so it lives as long as every window the test makes.
  TNoDialogs Dialogs_;
};

TEST_F(TriFormStoresTest, OutlookExpressStoreOpensItsInboxWithTheTree) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe");
  // The tester checks the list model after every change and stops the test at the first
  // inconsistency.
  QAbstractItemModelTester tester(window->MesgList()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->MesgExplKind(), ekOutlook);
  ASSERT_NE(window->TreePane(), nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenby Mailer 1: Inbox"));
  ShowsFirstAndLast(window);
  // Opening a store by its path must never fall back to the open dialog.
  EXPECT_EQ(Dialogs_.Asked, 0);
  // Shown_ collects the text of every message box, so empty means nothing was reported.
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

TEST_F(TriFormStoresTest, TheFolderTreeIsLinkedToTheListAndItsCountsFollow) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe");
  auto* tree = qobject_cast<TFolderTreeView*>(window->TreePane());
  ASSERT_NE(tree, nullptr);
  // The link a re-read folder list uses to select the list's message again.
  EXPECT_EQ(window->MesgList()->FolderTree(), tree);
  EXPECT_EQ(tree->MesgListView(), window->MesgList());
  window->MesgList()->SetItemIndex(0);
  // Counts the items flagged Unseen; selecting row 0 marks it seen, and the tree's selected folder
  // must report the same number once it catches up.
  const auto unread = [&] { return window->Items()->FlagCount(TFlagCounter::Unseen); };
  EXPECT_TRUE(test::WaitFor(
      [&] { return tree->SelectedNode() && tree->SelectedNode()->UnreadCount() == unread(); }));
  // A mailbox kind has no folder tree, so the list loses its link to one.
  window->SetMesgExplKind(ekUnixBox);
  EXPECT_EQ(window->MesgList()->FolderTree(), nullptr);
}

TEST_F(TriFormStoresTest, OneFolderFileIsShownWithoutTree) {
  // A single folder file opens on its own, with no tree, and the title names the file.
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe/Inbox.dbx");
  EXPECT_EQ(window->TreePane(), nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenby Mailer 1: Inbox.dbx"));
  ShowsFirstAndLast(window);
}

// A mailbox chosen with File > Open in an Outlook Express window opens in a
// mailbox window; the Outlook Express window keeps its store.
TEST_F(TriFormStoresTest, AFileOfAnotherKindOpensInAWindowOfItsKind) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe");
  // Kept to check that File > Open leaves this window on its own store.
  const std::string location = window->Location();
  const std::string box = QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox";
  // The dialog answers with an mbox file, a kind other than the window's.
  Dialogs_.Open = QString::fromStdString(box);
  window->AskOpenFile();
  EXPECT_EQ(window->Location(), location);
  EXPECT_NE(window->TreePane(), nullptr);
  // WindowShowing finds the task window the manager has open on that path.
  auto* shown = qobject_cast<TTriForm*>(WindowShowing(*Manager_, box));
  ASSERT_TRUE(shown);
  EXPECT_NE(shown, window);
  EXPECT_EQ(shown->MesgExplKind(), ekUnixBox);
}

TEST_F(TriFormStoresTest, OutlookExpressWindowComesBackWithItsFolderAndMessage) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe");
  const int last = window->MesgList()->Count() - 1;
  window->MesgList()->SetItemIndex(last);
  // MesgName is filled once the selected message is known, and it is what SaveWindows writes for
  // the window.
  ASSERT_TRUE(test::WaitFor([&] { return !window->MesgList()->MesgName().empty(); }));
  const std::string key = window->MesgList()->MesgName();
  ASSERT_TRUE(Manager_->SaveWindows());
  // The section of the first task window records the folder shown, by its FolderId.
  EXPECT_EQ(TIniFile(Dir_ / "options.ini").ReadString("TaskForm\\ 0", "FolderId"), "4");
  TTriForm* restored = nullptr;
  // CloseAndRestore closes the window and brings it back from options.ini; a fatal failure inside
  // it stops the test here.
  ASSERT_NO_FATAL_FAILURE(CloseAndRestore(window, restored));
  // The restored window reads the store again and reselects the same message by its key, hence the
  // long wait.
  EXPECT_TRUE(test::WaitFor([&] { return restored->MesgList()->MesgName() == key; }, 20000));
  EXPECT_EQ(restored->windowTitle(), QStringLiteral("Quenby Mailer 1: Inbox"));
  EXPECT_EQ(Dialogs_.Asked, 0);
}

TEST_F(TriFormStoresTest, MessageFilesFolderFollowsTheTree) {
  const std::string samples = QUENBY_SOURCE_DIR "/samples/eml";
  TTriForm* window = Open(samples);
  EXPECT_EQ(window->MesgExplKind(), ekEmlFiles);
  // The sample folder holds five message files.
  EXPECT_EQ(window->Items()->Count(), 5);
  ASSERT_NE(window->TreePane(), nullptr);
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Quenby Mailer 1: ") + QString::fromStdString(samples));
  ShowsFirstAndLast(window);
  // The tree of a message files window is a folder tree, so it can be asked for and given a path.
  auto* tree = static_cast<TDirTree*>(window->TreePane());
  // SelectedPath ends with a separator, so the sample folder is compared with a trailing "/".
  EXPECT_TRUE(test::WaitFor([&] { return tree->SelectedPath() == samples + "/"; }))
      << tree->SelectedPath();

  // Another folder chosen in the tree loads in the list.
  std::filesystem::copy_file(samples + "/basic-plain.eml", Dir_ / "a.eml");
  // Upper case on purpose, next to a text file: a count of 2 shows that ".EML" is taken and ".txt"
  // is not.
  std::filesystem::copy_file(samples + "/qp-body.eml", Dir_ / "B.EML");
  std::ofstream(Dir_ / "c.txt") << "not a message";
  tree->SelectPath(Dir_.Path());
  EXPECT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 2; }));
  // Location has no trailing separator while the temporary folder's Path() has one.
  EXPECT_EQ(window->Location() + "/", Dir_.Path());
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Quenby Mailer 1: ") + QString::fromStdString(window->Location()));

  // A window of the same kind takes the folder.
  auto* copy = qobject_cast<TTriForm*>(window->NewWindow());
  EXPECT_EQ(copy->Location(), window->Location());
  EXPECT_TRUE(test::WaitFor([&] { return copy->MesgList()->Count() == 2; }));
}

// A store named again (on the command line, by a later start) comes to the
// window that shows it, also one restored from the last run, however the
// path spells it; that window comes to the front, restored if minimized.
TEST_F(TriFormStoresTest, AStoreNamedAgainComesToTheWindowThatShowsIt) {
  const std::string samples = QUENBY_SOURCE_DIR "/samples";
  TTriForm* restored = nullptr;
  {
    TTriForm* window = Open(samples + "/oe");
    ASSERT_TRUE(Manager_->SaveWindows());
    ASSERT_NO_FATAL_FAILURE(CloseAndRestore(window, restored));
  }
  const struct {
    std::string Path;
    // windows starts with the restored window and then gains each step's window in turn, so the
    // window of the third step, "oe/Inbox.dbx", sits at windows[3], which is why
    // "oe/../oe/Inbox.dbx" names 3.
    int SameAs;  // the step whose window shows it (0: the restored one); -1: new
  } steps[] = {
      {samples + "/oe/", 0},
      {samples + "/oe/Folders.dbx", 0},
      {samples + "/oe/Inbox.dbx", -1},  // one folder file is shown alone
      {samples + "/oe/../oe/Inbox.dbx", 3},
      {samples + "/mbox/rlug.mbox", -1},
      {samples + "/mbox/rlug.mbox", 5},
      {samples + "/eml/basic-plain.eml", -1},  // in a message window
      {samples + "/eml/./basic-plain.eml", 7},
      {samples + "/eml", -1},
      {samples + "/eml/", 9},
      {samples + "/oe", 0},
      {samples + "/mbox/rlug.mbox", 5},
  };
  // Minimized first, so the first step checks that a window found again comes back restored.
  restored->showMinimized();
  std::vector<TTaskForm*> windows{restored};
  for (const auto& step : steps) {
    // Counted before each step: a store already shown must add no window, a new one exactly one.
    const std::size_t before = Manager_->TaskWindows().size();
    TTaskForm* window = OpenPath(*Manager_, Context_, step.Path);
    ASSERT_NE(window, nullptr) << step.Path;
    if (step.SameAs < 0) {
      EXPECT_EQ(Manager_->TaskWindows().size(), before + 1) << step.Path;
    } else {
      EXPECT_EQ(window, windows[step.SameAs]) << step.Path;
      EXPECT_EQ(Manager_->TaskWindows().size(), before) << step.Path;
    }
    EXPECT_FALSE(window->isMinimized()) << step.Path;
    // The window found or made must also become the active one.
    EXPECT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == window; })) << step.Path;
    windows.push_back(window);
  }
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

TEST_F(TriFormStoresTest, MailboxExportsAndReadsBackTheSameMessages) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox");
  EXPECT_EQ(window->MesgExplKind(), ekUnixBox);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenby Mailer 1: rlug.mbox"));
  ASSERT_EQ(window->Items()->Count(), 5);
  ShowsFirstAndLast(window);

  // Given without an extension; the export adds ".mbox", which is why the copy is then opened as
  // copy.mbox.
  Dialogs_.Save = QString::fromStdString(Dir_ / "copy");
  window->ExportToMailbox();
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
  TTriForm* copy = Open(Dir_ / "copy.mbox");
  // The same count and the same subjects row by row show that the export wrote every message and
  // that it reads back alike.
  ASSERT_EQ(copy->Items()->Count(), window->Items()->Count());
  for (int row = 0; row < copy->Items()->Count(); ++row)
    EXPECT_EQ(SubjectOfRow(copy, row), SubjectOfRow(window, row)) << row;

  // A failure names the file and leaves nothing claimed as written.
  Dialogs_.Save = QString::fromStdString(Dir_ / "missing/x.mbx");
  window->ExportToMailbox();
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_TRUE(Shown_[0].contains(QString::fromStdString(Dir_ / "missing/x.mbx")))
      << Shown_[0].toStdString();
}

TEST_F(TriFormStoresTest, MailboxExportAsksBeforeReplacingAFileTheDialogDidNotName) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox");
  const std::filesystem::path named = Dir_ / "notes.v2.mbox";
  const auto contents = [&named] {
    std::ifstream file(named, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // The earlier contents, compared byte for byte after each export.
  std::ofstream(named) << "kept";
  // "notes.v2" has an extension of its own, so the dialog added none and
  // asked about "notes.v2" only.
  Dialogs_.Save = QString::fromStdString(Dir_ / "notes.v2");
  int answer = mrNo;
  // The answerer records each box's text and replies with answer, so mrNo first must leave the
  // file as it was.
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    Shown_.push_back(box.MessageLabel()->text());
    return answer;
  });
  window->ExportToMailbox();
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_TRUE(Shown_[0].contains(QStringLiteral("notes.v2.mbox"))) << Shown_[0].toStdString();
  EXPECT_EQ(contents(), "kept");

  answer = mrYes;
  // mrYes lets the export replace the file; an mbox written here starts with a "From " line.
  window->ExportToMailbox();
  EXPECT_EQ(Shown_.size(), 2);
  EXPECT_TRUE(contents().starts_with("From ")) << contents().substr(0, 40);

  // A name the dialog itself asked about is not asked about again.
  Dialogs_.Save = QString::fromStdString(named);
  // Still two boxes: the full name with ".mbox" is the one the dialog itself named, so no further
  // question is put.
  window->ExportToMailbox();
  EXPECT_EQ(Shown_.size(), 2);
}

TEST_F(TriFormStoresTest, DigestOpensInAVirtualWindowOfItsMessages) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/digest");
  ASSERT_EQ(window->Items()->Count(), 1);
  // Opening the single digest item adds a second task window that lists the digest's parts.
  window->OpenItem(window->Items()->ItemAt(0));
  ASSERT_EQ(Manager_->TaskWindows().size(), 2u);
  auto* parts = qobject_cast<TTriForm*>(Manager_->TaskWindows().back());
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->MesgExplKind(), ekVirtual);
  ASSERT_TRUE(test::WaitFor([&] { return parts->MesgList()->Count() > 1; }));
  // The second task window is numbered 2, and a list held in memory has no file to name.
  EXPECT_EQ(parts->windowTitle(), QStringLiteral("Quenby Mailer 2: Messages in memory"));
  ShowsFirstAndLast(parts);
}

TEST_F(TriFormStoresTest, PictureOfTheStoreIsWrittenAndNotBlank) {
  TTriForm* window = Open(QUENBY_SOURCE_DIR "/samples/oe");
  window->resize(900, 600);
  const std::string file = Dir_ / "shot.png";
  // An empty string means the picture was written.
  ASSERT_EQ(SaveWindowPicture(*window, file), "");
  QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  // The pane must show a message, or an all-blank picture could still pass.
  EXPECT_FALSE(PaneIsEmpty(window));
  const QRgb corner = image.pixel(0, 0);
  int differing = 0;
  // Samples every fifth pixel both ways; at 900 by 600 and a pixel ratio of 1 that is 180 by 120,
  // or 21600 samples, of which more than 100 must differ from the top-left corner.
  for (int y = 0; y < image.height(); y += 5)
    for (int x = 0; x < image.width(); x += 5) differing += image.pixel(x, y) != corner;
  EXPECT_GT(differing, 100);
}

// A shell that records each path sent to the trash and really removes the file, so the folder's
// list sees it go; opening a file by program always returns kShellFailure.
class TRecordingTrash : public IShell {
 public:
  bool Trash(const std::string& path) override {
    Trashed.push_back(path);
    return std::filesystem::remove(path);
  }
  int OpenDefault(const std::string&) override { return kShellFailure; }
  std::vector<TProgramChoice> ProgramsFor(const std::string&) override { return {}; }
  int OpenWithProgram(const std::string&, const std::string&) override { return kShellFailure; }
  std::vector<std::string> Trashed;
};

// Deletes row by the window's Delete key, as the user does.
void DeleteRow(TTriForm* window, int row) {
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->MesgList()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->MesgList(); }));
  window->MesgList()->SetItemIndex(row);
  QTest::keyClick(window->MesgList(), Qt::Key_Delete);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TriFormStoresTest, DeleteDropsAMailboxMessageFromTheListAndLeavesTheFile) {
  const std::string box = Dir_ / "rlug.mbox";
  // A copy, so the sample is never changed.
  std::filesystem::copy_file(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox", box);
  const std::string before = FileBytes(box);
  TTriForm* window = Open(box);
  ASSERT_EQ(window->Items()->Count(), 5);
  // Row 3 becomes the last row once row 4 is deleted, and its message must then show.
  const QString next = SubjectOfRow(window, 3);
  DeleteRow(window, 4);
  EXPECT_EQ(window->Items()->Count(), 4);
  EXPECT_EQ(window->MesgList()->ItemIndex(), 3) << "the new last row";
  EXPECT_TRUE(PaneText(window).contains(QStringLiteral("Subject: ") + next));
  // Deleting in a mailbox only drops the message from the list; the file's bytes stay as they
  // were.
  EXPECT_EQ(FileBytes(box), before);
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

// The status bar counts a pasted message at once, not at the next change
// of the selection.
TEST_F(TriFormStoresTest, APastedMessageIsCountedInTheStatusBar) {
  TVirtualDrop service;
  // The virtual drop service handles the paste; TRestore unsets it on every way out of the test,
  // failed ASSERTs included.
  SetMesgDragService(&service);
  struct TRestore {
    ~TRestore() { SetMesgDragService(nullptr); }
  } restore;
  const std::string box = Dir_ / "rlug.mbox";
  std::filesystem::copy_file(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox", box);
  TTriForm* window = Open(box);
  ASSERT_EQ(window->Items()->Count(), 5);
  const auto status = [&] { return window->StatusPanel(0)->text(); };
  EXPECT_TRUE(status().startsWith(QStringLiteral("Messages: 5 "))) << status().toStdString();
  auto* data = new QMimeData;
  data->setData(QStringLiteral("message/rfc822"), "Subject: pasted\r\n\r\nbody\r\n");
  // The clipboard takes ownership of the mime data.
  QApplication::clipboard()->setMimeData(data);
  window->MesgList()->Paste();
  ASSERT_EQ(window->Items()->Count(), 6);
  // The count must change as soon as Paste returns, without a selection change to prompt it.
  EXPECT_TRUE(status().startsWith(QStringLiteral("Messages: 6 "))) << status().toStdString();
  QApplication::clipboard()->clear();
}

TEST_F(TriFormStoresTest, DeleteMovesAMessageFileToTheTrashAndTheListFollows) {
  TRecordingTrash trash;
  // The recording shell stands in for the desktop's trash; TRestore unsets it on every way out of
  // the test.
  SetShell(&trash);
  struct TRestore {
    ~TRestore() { SetShell(nullptr); }
  } restore;
  const std::filesystem::path folder = Dir_ / "mail";
  std::filesystem::copy(QUENBY_SOURCE_DIR "/samples/eml", folder);
  TTriForm* window = Open(folder.string());
  const int count = window->Items()->Count();
  ASSERT_GE(count, 3);
  // An item's key is its file name in the folder, so the one path trashed is folder/key.
  const std::string key = window->Items()->ItemAt(1)->GetKey();
  const QString next = SubjectOfRow(window, 2);
  DeleteRow(window, 1);
  EXPECT_EQ(trash.Trashed, std::vector<std::string>{(folder / key).string()});
  ASSERT_TRUE(test::WaitFor([&] { return window->Items()->Count() == count - 1; }));
  // The message that was at row 2 now holds row 1 and stays selected.
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->ItemIndex() == 1; }));
  EXPECT_TRUE(test::WaitFor([&] {
    return PaneText(window).contains(QStringLiteral("Subject: ") + next + u'\n');
  })) << PaneText(window).toStdString();
  // The message gone is never shown again: no box says its file is missing.
  EXPECT_TRUE(Shown_.empty()) << Shown_.front().toStdString();
}

TEST_F(TriFormStoresTest, AnOutlookExpressListDeletesNothing) {
  const std::filesystem::path store = Dir_ / "oe";
  std::filesystem::copy(QUENBY_SOURCE_DIR "/samples/oe", store);
  const std::string inbox = FileBytes((store / "Inbox.dbx").string());
  TTriForm* window = Open((store / "Inbox.dbx").string());
  const int count = window->Items()->Count();
  // The Delete key in an Outlook Express list does nothing: the action is disabled and a direct
  // Delete call changes neither the list nor the file.
  DeleteRow(window, 0);
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("AEditDelete"))->isEnabled());
  window->MesgList()->Delete();
  EXPECT_EQ(window->Items()->Count(), count);
  EXPECT_EQ(FileBytes((store / "Inbox.dbx").string()), inbox);
}

}  // namespace
}  // namespace quenby
