// The task window manager: saving and restoring the window set, the
// closing rules, the Window menu, and the save on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "QtWait.h"
#include "app/ManagerForm.h"
#include "app/SessionSignals.h"
#include "app/TaskForm.h"
#include "controls/MessageForm.h"
#include "settings/IniFile.h"
#include "settings/IniFiler.h"

namespace quenby {
namespace {

// A small task window: a caption, a saved note, a note that makes its
// restore fail, its bars and a control to focus.
class TTestForm : public TTaskForm {
 public:
  // The tests find the Window menu, the Font action, the tool bar and the status bar by the object
  // names set here. ConnectMenus is called only after every menu, bar and the edit exist.
  explicit TTestForm(TManagerForm& manager, QString caption = {})
      : TTaskForm(manager), Caption(caption) {
    auto* menu = menuBar()->addMenu(QStringLiteral("Window"));
    menu->setObjectName(QStringLiteral("WindowMenu"));
    menuBar()
        ->addMenu(QStringLiteral("Options"))
        ->addAction(QStringLiteral("Font"))
        ->setObjectName(QStringLiteral("mFont"));
    addToolBar(QStringLiteral("Tools"))->setObjectName(QStringLiteral("ToolBar"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    Edit = new QLineEdit(this);
    setCentralWidget(Edit);
    ConnectMenus();
  }
  std::string ClassName() const override { return "TTestForm"; }
  QString GetTaskCaption() const override { return Caption; }
  bool IsSaved() const override { return Saved; }
  bool CanClose() override { return MayClose; }
  // Writing stores only the caption and returns. Reading restores the caption first and then
  // throws if Broken is "1", so a file can mark one window whose restore fails. The tests expect
  // the manager to report that window in a message box and to leave it out.
  void DefineIniProperties(TIniFiler& filer, bool reading) override {
    if (!reading) {
      filer.WriteValue("Caption", Caption.toStdString());
      return;
    }
    Caption = QString::fromStdString(filer.ReadValue("Caption"));
    if (filer.ReadValue("Broken") == "1") throw std::runtime_error("the window's file is gone");
  }

  // Records the control last reported as active. One test clears it beforehand to see which window
  // was told of a focus change.
  void ActiveControlChanged(QWidget* control) override { Focused = control; }
  // Counts refreshes. The bars test expects exactly one, and only after the event loop has run.
  void UpdateStatus() override { ++StatusUpdates; }

  QString Caption;
  // Defaults to true, so a window is written unless a test clears this. The save test clears it on
  // the second of four windows.
  bool Saved = true;
  // Setting this false makes CanClose refuse, which the save-and-exit test uses to stop the
  // closing.
  bool MayClose = true;
  QLineEdit* Edit;
  QWidget* Focused = nullptr;
  int StatusUpdates = 0;
};

// Closed windows are deleted later; outside exec() that needs a push.
bool WindowsLeft(const TManagerForm& manager, std::size_t count) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The count must match exactly, so WaitFor keeps polling until the deferred deletions have
  // emptied the list down to it.
  return manager.TaskWindows().size() == count;
}

// Binary mode keeps CRLF line ends as written. A missing file gives an empty string, because
// nothing can be streamed from an unopened buffer.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the caller goes on.
  std::ofstream(path, std::ios::binary) << text;
}

class ManagerFormTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory holding options.ini. The answerer records each
  // message box's label text and returns its default result, so no dialog blocks. Boxes_ then
  // counts how many reports were shown.
  void SetUp() override {
    ASSERT_TRUE(Dir_.isValid());
    File_ = Dir_.filePath(QStringLiteral("options.ini")).toStdString();
    SetMessageBoxAnswerer([this](const TTntMessageForm& box) {
      Boxes_.push_back(box.MessageLabel()->text());
      return box.DefaultResult();
    });
  }
  // The answerer captures this, so it is cleared before the fixture goes away.
  void TearDown() override { SetMessageBoxAnswerer({}); }

  // The factory is registered under the same name that ClassName returns. Restore looks up a
  // section's ClassName in this registry, so an unregistered name such as TGoneForm yields no
  // window.
  std::unique_ptr<TManagerForm> NewManager() {
    auto manager = std::make_unique<TManagerForm>(File_, nullptr);
    manager->RegisterWindowClass("TTestForm", [](TManagerForm& m) { return new TTestForm(m); });
    return manager;
  }

  // The titles are collected in TaskWindows order, which is also the numbering order.
  static std::vector<QString> Titles(const TManagerForm& manager) {
    std::vector<QString> titles;
    for (TTaskForm* window : manager.TaskWindows()) titles.push_back(window->windowTitle());
    return titles;
  }

  QTemporaryDir Dir_;
  std::string File_;
  std::vector<QString> Boxes_;
};

TEST_F(ManagerFormTest, SavedWindowsComeBackWithTheirNumbersAndGeometry) {
  {
    auto manager = NewManager();
    // The second rectangle never reaches the file, because that window is marked unsaved.
    const QRect places[] = {
        {40, 50, 300, 200}, {0, 0, 100, 100}, {120, 90, 410, 250}, {200, 150, 350, 280}};
    const char* captions[] = {"Inbox", "unsaved", "A&B", "Sent"};
    for (int i = 0; i < 4; ++i) {
      auto* window = new TTestForm(*manager, QString::fromUtf8(captions[i]));
      window->Saved = i != 1;
      window->show();
      window->move(places[i].topLeft());
      window->resize(places[i].size());
    }
    // The inner scope ends here, destroying the manager before the file is read back.
    ASSERT_TRUE(manager->SaveWindows());
  }
  const std::string text = ReadAll(File_);
  // Numbers count saved windows only; below 10 a blank follows the
  // backslash; FormsCount comes last in the manager's section.
  EXPECT_NE(text.find("[TaskForm\\ 0]"), std::string::npos) << text;
  EXPECT_NE(text.find("[TaskForm\\ 2]"), std::string::npos) << text;
  EXPECT_EQ(text.find("[TaskForm\\ 3]"), std::string::npos) << text;
  TIniFile file(File_);
  // ReadSection keeps the file's key order, so back() is the last key in the section.
  EXPECT_EQ(file.ReadSection("TaskForm\\ManagerForm").back(), "FormsCount");
  EXPECT_EQ(file.ReadInteger("TaskForm\\ManagerForm", "FormsCount", -1), 3);
  EXPECT_EQ(file.ReadSection("TaskForm\\ 1").front(), "ClassName");

  auto manager = NewManager();
  manager->RestoreWindows();
  // Three of the four windows were saved. Titles number them 1 to 3, so "Sent" moves from place 4
  // to 3.
  ASSERT_EQ(manager->TaskWindows().size(), 3u);
  EXPECT_EQ(Titles(*manager), (std::vector<QString>{QStringLiteral("Quenby Mailer 1: Inbox"),
                                                    QStringLiteral("Quenby Mailer 2: A&B"),
                                                    QStringLiteral("Quenby Mailer 3: Sent")}));
  // Index 1 is the "A&B" window, and its geometry was places[2].
  EXPECT_EQ(manager->TaskWindows()[1]->pos(), QPoint(120, 90));
  EXPECT_EQ(manager->TaskWindows()[1]->size(), QSize(410, 250));
  EXPECT_TRUE(Boxes_.empty());

  // Every Window menu lists every window; "&" is not a mnemonic there.
  auto* menu = manager->TaskWindows()[2]->findChild<QMenu*>(QStringLiteral("WindowMenu"));
  ASSERT_EQ(menu->actions().size(), 3);
  // The ampersand is doubled so the menu shows it literally instead of as a shortcut marker.
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("2. A&&B"));
  // Deleting a window drops its entry from the other windows' menus and renumbers the rest: "Sent"
  // goes from 3 to 2.
  delete manager->TaskWindows()[0];
  EXPECT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(manager->TaskWindows()[1]->windowTitle(), QStringLiteral("Quenby Mailer 2: Sent"));
}

// Its Window menu entry names it by that title.
TEST_F(ManagerFormTest, AWindowWithoutCaptionIsTitledByItsNumberAlone) {
  auto manager = NewManager();
  auto* empty = new TTestForm(*manager);
  new TTestForm(*manager, QStringLiteral("Inbox"));
  // Titles and menu entries are rebuilt only when RenumberWindows is called here.
  manager->RenumberWindows();
  EXPECT_EQ(Titles(*manager), (std::vector<QString>{QStringLiteral("Quenby Mailer 1"),
                                                    QStringLiteral("Quenby Mailer 2: Inbox")}));
  const auto entries = [&] {
    std::vector<QString> texts;
    for (const QAction* item : empty->findChild<QMenu*>(QStringLiteral("WindowMenu"))->actions())
      texts.push_back(item->text());
    return texts;
  };
  // An entry with a caption shows the caption alone, while a caption-less window falls back to its
  // full title.
  EXPECT_EQ(entries(), (std::vector<QString>{QStringLiteral("1. Quenby Mailer 1"),
                                             QStringLiteral("2. Inbox")}));
  empty->Caption = QStringLiteral("Sent");
  manager->RenumberWindows();
  EXPECT_EQ(empty->windowTitle(), QStringLiteral("Quenby Mailer 1: Sent"));
  EXPECT_EQ(entries().front(), QStringLiteral("1. Sent"));
  // A subject of a megabyte shows its start; a character made of two
  // UTF-16 units at the cut is dropped whole.
  for (const QString& tail : {QString(), QStringLiteral("\U0001F600")}) {
    // The caption is cut to 199 UTF-16 units plus an ellipsis. With no tail that is 198 x and one
    // y. With the emoji, units 198 and 199 form a surrogate pair, so keeping 199 would split it;
    // the pair is dropped and 198 x remain.
    empty->Caption = QString(198, u'x') + tail + QString(1000000, u'y');
    manager->RenumberWindows();
    const QString title = empty->windowTitle();
    EXPECT_EQ(title, QStringLiteral("Quenby Mailer 1: ") + QString(198, u'x') +
                         (tail.isEmpty() ? QStringLiteral("y") : QString()) + QChar(0x2026));
    EXPECT_LE(entries().front().size(), 210);
  }
}

TEST_F(ManagerFormTest, SavedFontReachesEveryWindowAndAFirstRunKeepsTheDesktopSize) {
  // The expected size is the application font's point size, rounded.
  const int desktopSize = qRound(QApplication::font().pointSizeF());
  {
    auto manager = NewManager();
    manager->RestoreWindows();  // no file yet
    EXPECT_EQ(manager->FontSize(), desktopSize);
  }
  // Both window sections name TTestForm, and the manager section sets the font that every restored
  // window must carry.
  WriteAll(File_,
           "[TaskForm\\ManagerForm]\nFontName=DejaVu Serif\nFontSize=17\nFormsCount=2\n"
           "[TaskForm\\ 0]\nClassName=TTestForm\n[TaskForm\\ 1]\nClassName=TTestForm\n");
  auto manager = NewManager();
  manager->RestoreWindows();
  ASSERT_EQ(manager->TaskWindows().size(), 2u);
  for (TTaskForm* window : manager->TaskWindows()) {
    EXPECT_EQ(window->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(window->font().pointSize(), 17);
  }
  // A size of zero leaves the stored 17 unchanged.
  manager->SetFontSize(0);  // ignored
  EXPECT_EQ(manager->FontSize(), 17);
}

// Each case gives a file's text and the window and message box counts the restore is expected to
// produce.
struct TDamageCase {
  const char* Name;
  const char* Text;
  std::size_t Windows;
  std::size_t Boxes;
};

TEST_F(ManagerFormTest, DamagedFilesRestoreWhatTheyCan) {
  // The cases cover an unknown class that is skipped silently, a broken window that causes one
  // box, a count far beyond the sections present, a negative count, and a file with CRLF line ends
  // and a non-numeric count.
  const TDamageCase cases[] = {
      {"unknown class skipped silently",
       "[TaskForm\\ManagerForm]\nFormsCount=2\n[TaskForm\\ 0]\nClassName=TGoneForm\n"
       "[TaskForm\\ 1]\nClassName=TTestForm\n",
       1, 0},
      {"one broken window reported, the others stay",
       "[TaskForm\\ManagerForm]\nFormsCount=3\n[TaskForm\\ 0]\nClassName=TTestForm\n"
       "[TaskForm\\ 1]\nClassName=TTestForm\nBroken=1\n[TaskForm\\ 2]\nClassName=TTestForm\n",
       2, 1},
      {"huge count ends at what is there",
       "[TaskForm\\ManagerForm]\nFormsCount=99999999999\n[TaskForm\\ 0]\nClassName=TTestForm\n", 1,
       0},
      {"negative count", "[TaskForm\\ManagerForm]\nFormsCount=-5\n", 0, 0},
      {"non-numeric geometry keeps the defaults",
       "[TaskForm\\ManagerForm]\r\nFormsCount=x\r\nFontName=MS Sans Serif\r\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(File_, c.Text);
    // The fixture lives across the loop, so the boxes are cleared for each case.
    Boxes_.clear();
    // A fresh manager per case, and the previous one is destroyed at the end of each iteration.
    auto manager = NewManager();
    manager->RestoreWindows();
    EXPECT_EQ(manager->TaskWindows().size(), c.Windows);
    EXPECT_EQ(Boxes_.size(), c.Boxes);
  }
}

// The broken window was section 1. The next save writes two windows, and "three" moves down to
// section 1.
TEST_F(ManagerFormTest, BrokenWindowIsKeptOutOfTheNextSaveOnlyAsItself) {
  WriteAll(
      File_,
      "[TaskForm\\ManagerForm]\nFormsCount=3\n[TaskForm\\ 0]\nClassName=TTestForm\nCaption=one\n"
      "[TaskForm\\ 1]\nClassName=TTestForm\nBroken=1\n[TaskForm\\ "
      "2]\nClassName=TTestForm\nCaption=three\n");
  auto manager = NewManager();
  manager->RestoreWindows();
  ASSERT_TRUE(manager->SaveWindows());
  TIniFile file(File_);
  EXPECT_EQ(file.ReadInteger("TaskForm\\ManagerForm", "FormsCount", -1), 2);
  EXPECT_EQ(file.ReadString("TaskForm\\ 1", "Caption"), "three");
}

TEST_F(ManagerFormTest, FailedWriteLeavesTheOldFileWhole) {
  const std::string old =
      "[TaskForm\\ManagerForm]\nFormsCount=1\n[TaskForm\\ 0]\nClassName=TTestForm\n";
  WriteAll(File_, old);
  auto manager = NewManager();
  new TTestForm(*manager, QStringLiteral("a"));
  new TTestForm(*manager, QStringLiteral("b"));
  // Calls of more than 10 bytes write only the first 10, and calls of 10 bytes or fewer fail with
  // ENOSPC, so the file can never be written in full.
  manager->SetWriteFunction([](int fd, const char* data, std::int64_t size) -> std::int64_t {
    if (size > 10) return ::write(fd, data, 10);  // some bytes, then the disk is full
    errno = ENOSPC;
    return -1;
  });
  EXPECT_FALSE(manager->SaveWindows());
  // The failed save leaves the old text byte for byte and reports one box.
  EXPECT_EQ(ReadAll(File_), old);
  EXPECT_EQ(Boxes_.size(), 1u);

  manager->SetWriteFunction({});
  ASSERT_TRUE(manager->SaveWindows());
  // After a successful save, the previous file's content is found in options.~ini.
  EXPECT_EQ(ReadAll(Dir_.filePath(QStringLiteral("options.~ini")).toStdString()), old);
}

TEST_F(ManagerFormTest, OnlyTheLastWindowToCloseSaves) {
  auto manager = NewManager();
  bool ended = false;
  QObject::connect(manager.get(), &TManagerForm::LastWindowClosed, [&] { ended = true; });
  // QPointer becomes null once a closed window's deferred deletion runs.
  QPointer<TTestForm> windows[3];
  for (int i = 0; i < 3; ++i) windows[i] = new TTestForm(*manager, QString::number(i));
  windows[0]->close();
  windows[1]->close();
  ASSERT_TRUE(test::WaitFor([&] { return WindowsLeft(*manager, 1); }));
  // Closing two of three windows writes no file at all.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File_)));
  windows[2]->close();
  ASSERT_TRUE(test::WaitFor([&] { return WindowsLeft(*manager, 0) && ended; }));
  TIniFile file(File_);
  // Only the window closed last is saved, and it is emitted with LastWindowClosed.
  EXPECT_EQ(file.ReadInteger("TaskForm\\ManagerForm", "FormsCount", -1), 1);
  EXPECT_EQ(file.ReadString("TaskForm\\ 0", "Caption"), "2");
}

TEST_F(ManagerFormTest, SaveAndExitStopsAtAWindowThatRefuses) {
  auto manager = NewManager();
  auto* keeps = new TTestForm(*manager, QStringLiteral("draft"));
  keeps->MayClose = false;
  new TTestForm(*manager, QStringLiteral("b"));
  new TTestForm(*manager, QStringLiteral("c"));
  // The saved count of 3 shows that all windows were written before the closing began. The two
  // windows that allow closing go, and the one that refuses stays.
  manager->SaveWindowsAndExit();
  ASSERT_TRUE(test::WaitFor([&] { return WindowsLeft(*manager, 1); }));
  // The refusal ends the close-all state.
  EXPECT_FALSE(manager->ClosingAll());
  EXPECT_EQ(TIniFile(File_).ReadInteger("TaskForm\\ManagerForm", "FormsCount", -1), 3);
}

TEST_F(ManagerFormTest, TerminationSignalSavesTheWindows) {
  auto manager = NewManager();
  new TTestForm(*manager, QStringLiteral("a"));
  new TTestForm(*manager, QStringLiteral("b"));
  int delivered = 0;
  // The callback runs once per delivered SIGTERM and saves through SessionEnd, while both windows
  // stay open.
  TSessionSignals signalsSeen([&] {
    ++delivered;
    manager->SessionEnd();
  });
  // The signal is sent to this process itself. WaitFor lets the event loop deliver it to the
  // callback.
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  ASSERT_TRUE(test::WaitFor([&] { return delivered == 1; }));
  EXPECT_EQ(TIniFile(File_).ReadInteger("TaskForm\\ManagerForm", "FormsCount", -1), 2);
  // A logout cancelled after the save leaves the ordinary rules: the last
  // window to close saves again.
  EXPECT_FALSE(manager->ClosingAll());
}

TEST(StatusBarHeightTest, FollowsTheFontSize) {
  // Each pair is a point size and the status bar height expected for it. The size 16 and height 42
  // pair is checked again through SetFontSize in the next test.
  const std::pair<int, int> cases[] = {{8, 21}, {9, 24}, {10, 26}, {12, 32}, {16, 42}};
  for (const auto& [size, height] : cases) EXPECT_EQ(StatusBarHeight(size), height) << size;
}

TEST_F(ManagerFormTest, BarsFollowTheirFlagsAndTheFont) {
  auto manager = NewManager();
  auto* window = new TTestForm(*manager);
  window->show();
  auto* toolBar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
  // A new window starts with its tool bar hidden and its status bar shown.
  EXPECT_FALSE(toolBar->isVisible());
  EXPECT_TRUE(window->statusBar()->isVisible());
  window->SetShowToolbar(true);
  window->SetShowStatusBar(false);
  EXPECT_TRUE(toolBar->isVisible());
  EXPECT_FALSE(window->statusBar()->isVisible());
  // The status texts are refreshed once the change has been handled.
  EXPECT_EQ(window->StatusUpdates, 0);
  ASSERT_TRUE(test::WaitFor([&] { return window->StatusUpdates == 1; }));

  manager->SetFontSize(16);
  // The status bar height follows StatusBarHeight for the new size, 16 giving 42.
  EXPECT_EQ(window->statusBar()->height(), 42);
  delete window;
}

TEST_F(ManagerFormTest, AFontChosenIsWrittenAtOnce) {
  auto manager = NewManager();
  auto* window = new TTestForm(*manager);
  window->show();
  // The font dialog's answer: 21 points, OK.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    // A failing ASSERT here returns only from this lambda.
    ASSERT_NE(dialog, nullptr);
    QFont font = dialog->currentFont();
    font.setPointSize(21);
    dialog->setCurrentFont(font);
    dialog->accept();
  });
  window->findChild<QAction*>(QStringLiteral("mFont"))->trigger();
  EXPECT_EQ(manager->FontSize(), 21);
  // The size is in the file without any call to SaveWindows.
  EXPECT_NE(ReadAll(File_).find("FontSize=21"), std::string::npos) << ReadAll(File_);
  delete window;
}

TEST_F(ManagerFormTest, WindowMenuAndFocusReachTheRightWindow) {
  auto manager = NewManager();
  auto* first = new TTestForm(*manager, QStringLiteral("a"));
  auto* second = new TTestForm(*manager, QStringLiteral("b"));
  first->show();
  second->show();
  first->activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == first; }));

  // Choosing the second entry of the first window's Window menu.
  first->findChild<QMenu*>(QStringLiteral("WindowMenu"))->actions().at(1)->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == second; }));
  EXPECT_EQ(manager->LastActiveWindow(), second);

  first->Focused = nullptr;
  second->Focused = nullptr;
  // Clearing focus first makes setFocus a real change, even if the edit already held focus.
  second->Edit->clearFocus();
  second->Edit->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return second->Focused == second->Edit; }));
  // The first window, which lost nothing, must not be told of the change.
  EXPECT_EQ(first->Focused, nullptr);
  delete first;
  delete second;
}

}  // namespace
}  // namespace quenby
