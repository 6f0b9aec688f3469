// The message window over real message files: opening from the explorer,
// stepping, writing, saving, the close question, files that are no
// message, and the windows kept across a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "ExplorerTest.h"
#include "QtWait.h"
#include "TempDir.h"
#include "app/MEditForm.h"
#include "app/MesgEditor.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "controls/FindRichEdit.h"
#include "controls/MessageForm.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "settings/FakeDialogs.h"
#include "settings/Options.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

// File dialogs answering from a script (then cancel), recording the name
// each one proposed.
class TScriptedDialogs : public IStoreDialogs {
 public:
  // Ignores the parent, caption and filter, takes the next scripted answer from Opens and records
  // the proposed initial name in Proposed; with the script used up it returns an empty string,
  // which counts as a cancel.
  QString OpenFile(QWidget*, const QString&, const QString&, const QString& initial) override {
    return Next(Opens, initial);
  }
  // The default suffix is recorded before the answer is taken, so Suffixes gains one entry for
  // every save dialog, cancelled ones included; the name test expects exactly one "eml" per save.
  QString SaveFile(QWidget*, const QString&, const QString&, const QString& initial,
                   const QString& defaultSuffix) override {
    Suffixes.push_back(defaultSuffix);
    return Next(Saves, initial);
  }
  // "=" accepts the proposed name.
  std::deque<QString> Opens, Saves;
  // Proposed gets the initial name of every dialog, open and save alike, in call order; Suffixes
  // gets entries only from save dialogs.
  std::vector<QString> Proposed, Suffixes;

 private:
  // Records the proposal before looking at the script, so Proposed grows even when the answer is a
  // cancel. Example: Saves = {"="} and initial "/t/a.eml" returns "/t/a.eml" and empties Saves;
  // the next call returns an empty string.
  QString Next(std::deque<QString>& answers, const QString& initial) {
    Proposed.push_back(initial);
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer == QLatin1String("=") ? initial : answer;
  }
};

// A shell that runs nothing: OpenDefault only records the path it was given, Trash reports false
// and no programs are offered.
class TRecordingShell : public IShell {
 public:
  bool Trash(const std::string&) override { return false; }
  int OpenDefault(const std::string& path) override {
    Opened.push_back(path);
    return 33;
  }
  std::vector<TProgramChoice> ProgramsFor(const std::string&) override { return {}; }
  int OpenWithProgram(const std::string&, const std::string&) override { return 33; }
  std::vector<std::string> Opened;
};

// Uses the built-in explorer context over the scripted dialogs, registers both the explorer and
// the message window with the manager, and answers message boxes from Answers_.
class MEditFormTest : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    // Context_ has to be filled in before StartManager, which registers the explorer over it.
    Context_ = BuiltInExplorerContext(nullptr, &Dialogs_);
    StartManager();
    // Comes after StartManager because it needs the manager that StartManager creates.
    RegisterMessageWindow(*Manager_, Context_);
    // Clears the remembered save folder, so that the folder proposed for a new message does not
    // depend on an earlier test in the same process.
    LastMesgSaveFolder().clear();
    // The question's answers come from Answers_, then the default.
    SetMessageBoxAnswerer([this](const TTntMessageForm& box) {
      Shown_.push_back(box.MessageLabel()->text());
      // With no scripted answer left, the box gives its default, as the base fixture's answerer
      // does; each scripted answer is used once, in order.
      if (Answers_.empty()) return box.DefaultResult();
      const int answer = Answers_.front();
      Answers_.pop_front();
      return answer;
    });
  }

  // The bundled message files, copied: the tests save over them.
  std::string CopySamples() {
    // The copy goes into the test's own temporary directory, so saving over the files never
    // touches the bundled samples.
    const std::string folder = Dir_ / "mail";
    fs::create_directory(folder);
    for (const auto& entry : fs::directory_iterator(QUENBY_SOURCE_DIR "/samples/eml"))
      fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
    return folder;
  }
  // Maps each file name to its bytes. A std::map compares equal regardless of directory iteration
  // order, so two snapshots of a folder can be compared with ==.
  std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = test::ReadAll(entry.path().string());
    return files;
  }
  // Waits up to 20000 for five rows and a finished load; the tests that use this helper rely on
  // the copied sample folder holding five messages.
  TTriForm* Explorer(const std::string& folder) {
    TTriForm* window = NewExplorer(*Manager_, Context_, ekEmlFiles);
    window->OpenLocation(folder);
    EXPECT_TRUE(test::WaitFor(
        [&] { return window->MesgList()->Count() == 5 && !window->Loading(); }, 20000));
    return window;
  }
  // Keeps the manager's order of task windows, so front() and back() give the first and the last
  // message window that is still open.
  std::vector<TMEditForm*> MessageWindows() const {
    std::vector<TMEditForm*> windows;
    for (TTaskForm* window : Manager_->TaskWindows())
      if (auto* form = qobject_cast<TMEditForm*>(window)) windows.push_back(form);
    return windows;
  }
  // Key clicks reach shortcuts only in the active window. An ASSERT here ends only this helper,
  // not the test that calls it.
  static void Activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // Looks only inside the message pane and returns null when no line edit has that name.
  static QLineEdit* Field(TMEditForm* window, const char* name) {
    return window->MesgPane()->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  static QAction* Action(QWidget* window, const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  }
  // Writing in binary keeps "\r\n" and NUL bytes unchanged. The temporary stream is closed at the
  // end of the statement, so the file is complete before the next line reads it.
  static void Write(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  TScriptedDialogs Dialogs_;
  std::deque<int> Answers_;
};

TEST_F(MEditFormTest, EnterOpensTheRowAndSteppingWithCtrlSLeavesEveryFileAsItWas) {
  const std::string folder = CopySamples();
  const auto before = Contents(folder);
  TTriForm* explorer = Explorer(folder);
  TMesgListView* list = explorer->MesgList();
  Activate(explorer);
  list->setFocus();
  list->SetItemIndex(0);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(MessageWindows().size(), 1u);
  TMEditForm* window = MessageWindows().front();
  // The message window steps through the explorer's own list rather than a copy, so the list's
  // selection follows the window.
  EXPECT_EQ(window->MesgList(), list);
  Activate(window);
  // Every save is offered the message's own file and accepted there.
  for (int row = 0; row < 5; ++row) {
    // Odd rows are reached with Alt+Down and rows 2 and 4 with Ctrl+Period, so both next-message
    // keys get tested: 1 Alt+Down, 2 Ctrl+., 3 Alt+Down, 4 Ctrl+.
    if (row > 0)
      QTest::keyClick(window->MesgPane()->Body(), row % 2 ? Qt::Key_Down : Qt::Key_Period,
                      row % 2 ? Qt::AltModifier : Qt::ControlModifier);
    ASSERT_EQ(list->ItemIndex(), row);
    const std::string file = fs::path(window->FileName()).filename().string();
    ASSERT_TRUE(before.count(file)) << window->FileName();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Quenby Mailer 2: ") + Field(window, "Subject")->text());
    // "=" accepts whatever name the dialog proposes; the check below requires that this name is
    // the message's own file.
    Dialogs_.Saves.push_back(QStringLiteral("="));
    QTest::keyClick(window->MesgPane()->Body(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Dialogs_.Proposed.back().toStdString(), window->FileName());
  }
  // At row 4, the last of five, only stepping back is possible; Alt+Up then goes to row 3.
  EXPECT_FALSE(Action(window, "aNextMesg")->isEnabled());
  EXPECT_TRUE(Action(window, "APrevMesg")->isEnabled());
  QTest::keyClick(window->MesgPane()->Body(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(list->ItemIndex(), 3);
  // Each message was saved over its own file, and every file's bytes are still the same.
  EXPECT_EQ(Contents(folder), before);

  // A received message closes by Esc without a question.
  QPointer<TMEditForm> guard(window);
  // The QPointer turns null once the window is really deleted, which can happen later through the
  // event loop, hence the wait.
  QTest::keyClick(window->MesgPane()->Body(), Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return guard.isNull(); }));
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

// A list ordered by the Seen column keeps its order when a message shown
// becomes seen, in the explorer's pane and in a message window alike; the
// selection follows the message, and the explorer's unread count drops.
TEST_F(MEditFormTest, AMessageShownMovesToItsPlaceInAListOrderedBySeen) {
  const struct {
    const char* Name;
    void (*Show)(TTriForm* explorer, TMesgItem* item);
  } openers[] = {
      {"pane", [](TTriForm* explorer,
                  TMesgItem* item) { explorer->MesgList()->SetItemIndex(item->IndexInOwner()); }},
      {"message window",
       [](TTriForm* explorer, TMesgItem* item) { explorer->OpenInMessageWindow(item); }},
  };
  // Each run opens a fresh explorer on the same mbox, and the unread check below requires each run
  // to start with all five messages unread.
  for (const auto& opener : openers) {
    SCOPED_TRACE(opener.Name);
    // A mailbox: no folder monitor rescans (and so re-sorts) it meanwhile.
    TTriForm* explorer = NewExplorer(*Manager_, Context_, ekUnixBox);
    explorer->OpenLocation(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox");
    ASSERT_TRUE(test::WaitFor(
        [&] { return explorer->MesgList()->Count() == 5 && !explorer->Loading(); }, 20000));
    TMesgListView* list = explorer->MesgList();
    TMailColumnsList columns;
    // Sorting by Seen first and then by Subject; per the comment below, read messages come first.
    for (const TMailColumnType type : {mcSeen, mcSubject}) columns.AddColumn(type);
    list->SetColumns(columns);
    list->SetSortOrder(msColumns, false);
    TMesgItems& items = *explorer->Items();
    // Read messages first: the last row, once seen, belongs on top.
    TMesgItem* item = items.ItemAt(items.Count() - 1);
    const std::string key = item->GetKey();
    const QLabel* status = explorer->StatusPanel(0);
    ASSERT_TRUE(status->text().endsWith(QStringLiteral("Unread: 5")))
        << status->text().toStdString();
    opener.Show(explorer, item);
    // The move is waited for, since the list may re-sort only after events are processed.
    ASSERT_TRUE(test::WaitFor([&] { return item->IndexInOwner() == 0; })) << item->IndexInOwner();
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("Unread: 4")))
        << status->text().toStdString();
    ASSERT_TRUE(item->Flags & mfSeen);
    // Checks each adjacent pair, not just the moved item, so the whole list must still be in order
    // after the move.
    for (std::int32_t i = 0; i + 1 < items.Count(); ++i)
      EXPECT_LE(items.CompareIndexes(i, i + 1), 0) << i;
    // The message-window route may leave no row selected; only when a row is selected must it be
    // the shown message.
    if (list->ItemIndex() >= 0) {
      EXPECT_EQ(list->MesgName(), key);
    }
    // Every window is closed so that the next run starts with no message window and a fresh status
    // panel.
    for (TMEditForm* window : MessageWindows()) delete window;
    delete explorer;
  }
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

TEST_F(MEditFormTest, TheWindowForgetsAListThatIsDestroyed) {
  TTriForm* explorer = Explorer(CopySamples());
  explorer->MesgList()->SetItemIndex(1);
  // A null item opens the selected row, here row 1, so a previous message exists and APrevMesg
  // starts enabled.
  TMEditForm* window = explorer->OpenInMessageWindow(nullptr);
  EXPECT_TRUE(Action(window, "ANewMessage")->isEnabled());
  EXPECT_TRUE(Action(window, "APrevMesg")->isEnabled());
  // Set before deleting the explorer, as CloseAndRestore does when a window goes at the program's
  // end.
  Manager_->SetTerminating();
  delete explorer;
  // The window learns of the list's destruction through the event loop, so the wait is needed.
  EXPECT_TRUE(test::WaitFor([&] { return !Action(window, "APrevMesg")->isEnabled(); }));
  EXPECT_EQ(window->MesgList(), nullptr);
  EXPECT_FALSE(Action(window, "ANewMessage")->isEnabled());
  EXPECT_FALSE(Action(window, "aNextMesg")->isEnabled());
  // Stepping with no list must do nothing.
  window->StepMessage(1);  // nothing to step through
}

TEST_F(MEditFormTest, NewMessageFromAMessageWindowIsEmptyEditableAndSteppedInTheSameList) {
  TTriForm* explorer = Explorer(CopySamples());
  TMEditForm* shown = explorer->OpenInMessageWindow(explorer->Items()->ItemAt(1));
  ASSERT_FALSE(shown->FileName().empty());
  Activate(shown);
  // Ctrl+N in the window showing row 1 opens a second, blank window that steps through the same
  // list.
  QTest::keyClick(shown->MesgPane()->Body(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(MessageWindows().size(), 2u);
  TMEditForm* fresh = MessageWindows().back();
  ASSERT_NE(fresh, shown);
  EXPECT_FALSE(fresh->MesgPane()->ReadOnly());
  EXPECT_TRUE(Field(fresh, "Subject")->text().isEmpty());
  EXPECT_TRUE(fresh->MesgPane()->Body()->toPlainText().isEmpty());
  EXPECT_TRUE(fresh->FileName().empty()) << "never saved over the message it came from";
  EXPECT_EQ(fresh->MesgList(), explorer->MesgList());
  EXPECT_FALSE(fresh->IsSaved());
}

TEST_F(MEditFormTest, NewMessageWithAnAttachmentSavedAndOpenedAgainKeepsItsFields) {
  TTriForm* explorer = Explorer(CopySamples());
  QAction* newMessage = Action(explorer, "ANewMessage");
  ASSERT_TRUE(newMessage->isEnabled());
  newMessage->trigger();
  ASSERT_EQ(MessageWindows().size(), 1u);
  TMEditForm* window = MessageWindows().front();
  TMesgEditor* pane = window->MesgPane();
  EXPECT_FALSE(pane->ReadOnly());
  EXPECT_EQ(window->MesgList(), explorer->MesgList());
  QTest::keyClicks(Field(window, "To"), QStringLiteral("you@example.com"));
  QTest::keyClicks(Field(window, "Subject"), QStringLiteral("Re: plans 2.0"));
  QTest::keyClicks(pane->Body(), QStringLiteral("See the list."));
  const std::string attachment = Dir_ / "list.txt";
  Write(attachment, "one\ntwo\n");
  // The scripted path answers the file dialog that AddAttachment opens.
  Dialogs_.Opens.push_back(QString::fromStdString(attachment));
  pane->AddAttachment();
  // No extension given: ".eml" is added.
  const std::string draft = Dir_ / "draft";
  Dialogs_.Saves.push_back(QString::fromStdString(draft));
  Action(window, "mSave")->trigger();
  // The name is proposed from the subject: "Re: plans 2.0" becomes "re  plans 2.0.eml", where ":"
  // turns into a space next to the existing one and the dot in "2.0" stays.
  EXPECT_EQ(fs::path(Dialogs_.Proposed.back().toStdString()).filename(), "re  plans 2.0.eml");
  // The dialog's answer "draft" had no extension, so the file written is draft.eml.
  EXPECT_EQ(window->FileName(), draft + ".eml");
  EXPECT_FALSE(pane->IsModified());

  TMEditForm* again = OpenMessageFile(*Manager_, Context_, draft + ".eml");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->MesgPane()->ReadOnly()) << "a draft stays editable";
  EXPECT_EQ(Field(again, "To")->text(), QStringLiteral("you@example.com"));
  EXPECT_EQ(Field(again, "Subject")->text(), QStringLiteral("Re: plans 2.0"));
  EXPECT_EQ(again->MesgPane()->Body()->toPlainText(), QStringLiteral("See the list."));
  const auto& attachments = again->MesgPane()->Attachments();
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0].FileName, "list.txt");
  // Counts the dialogs so far: saving an editable message that already has a file must not open
  // another one.
  const std::size_t dialogs = Dialogs_.Proposed.size();
  // An editable message saves back to its file without asking.
  again->MesgPane()->Body()->moveCursor(QTextCursor::End);
  QTest::keyClicks(again->MesgPane()->Body(), QStringLiteral(" More."));
  EXPECT_TRUE(again->SaveMessage());
  EXPECT_EQ(Dialogs_.Proposed.size(), dialogs);
  EXPECT_NE(test::ReadAll(draft + ".eml").find("See the list. More."), std::string::npos);
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
}

TEST_F(MEditFormTest, ClosingAChangedMessageAsksAndOnlyASavedOneCloses) {
  const struct {
    const char* Name;
    int Answer;
    const char* SaveAs;  // the save dialog's answer; null: not asked
    bool StaysOpen;
  } cases[] = {
      // A text is no copy of the message: the window stays.
      {"YesAsText", mrYes, "m.txt", true},
      {"YesAsMessage", mrYes, "m.eml", false},
      {"YesThenCancelled", mrYes, "", true},
      // The failure is said, and the message stays changed and open.
      {"YesButUnwritable", mrYes, "no-such-folder/m.eml", true},
      {"No", mrNo, nullptr, false},
      {"Cancel", mrCancel, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Dir_ / c.Name;
    fs::create_directory(folder);
    TMEditForm* window = NewMessageWindow(*Manager_, Context_);
    QTest::keyClicks(Field(window, "Subject"), QStringLiteral("Re: Re: lunch"));
    QTest::keyClicks(window->MesgPane()->Body(), QStringLiteral("At noon."));
    Answers_ = {c.Answer};
    if (c.SaveAs)
      Dialogs_.Saves = {*c.SaveAs ? QString::fromStdString(folder + "/" + c.SaveAs) : QString()};
    Dialogs_.Proposed.clear();
    Shown_.clear();
    QPointer<TMEditForm> guard(window);
    Activate(window);
    QTest::keyClick(window->MesgPane()->Body(), Qt::Key_Escape);
    // Runs pending deleteLater calls at once, so the guard shows straight away whether the close
    // went through.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The folder in this name does not exist, so the write fails and a second box reports the
    // failure with the full path.
    const bool unwritable = c.SaveAs && std::string_view(c.SaveAs).starts_with("no-such");
    // One box is the close question; an unwritable save adds a second one.
    ASSERT_EQ(Shown_.size(), unwritable ? 2 : 1);
    if (unwritable) {
      EXPECT_TRUE(Shown_.back().contains(QString::fromStdString(folder + "/" + c.SaveAs)))
          << Shown_.back().toStdString();
    }
    EXPECT_EQ(!guard.isNull(), c.StaysOpen);
    EXPECT_EQ(Dialogs_.Proposed.size(), c.SaveAs ? 1u : 0u);
    if (c.SaveAs) {
      // "Re: Re: lunch" gives "re  re  lunch.eml": each ": " becomes two spaces.
      EXPECT_EQ(fs::path(Dialogs_.Proposed.back().toStdString()).filename(), "re  re  lunch.eml");
    }
    const auto written = Contents(folder);
    // Also covers "m.txt": that file is written and holds the text, yet the window stays open.
    if (c.SaveAs && *c.SaveAs && !unwritable) {
      ASSERT_EQ(written.size(), 1u);
      EXPECT_NE(written.begin()->second.find("At noon."), std::string::npos);
    } else {
      EXPECT_TRUE(written.empty());
    }
    // A window that stayed open is still modified, so closing it asks again; the scripted No lets
    // it close.
    if (guard) {
      // Still changed: the next close asks again; No lets it go.
      EXPECT_TRUE(window->MesgPane()->IsModified());
      Answers_ = {mrNo};
      EXPECT_TRUE(window->close());
    }
  }
}

// The save adds ".eml" after the dialog unless the name already ends in it, and a ".msg" ending
// becomes ".eml": "notes.v2" becomes notes.v2.eml and "old.msg" becomes old.eml. When that new
// name exists, the window asks before replacing it.
TEST_F(MEditFormTest, ANameThatStillChangesAfterTheDialogIsAskedAboutBeforeReplacing) {
  const struct {
    const char* Name;
    const char* Chosen;         // the dialog's answer, in the case's folder
    const char* Existing;       // a file there before, or null
    std::optional<int> Answer;  // to our question; none: not asked
    const char* Written;        // the file the message is in afterwards, or null
  } cases[] = {
      // The dialog itself asked about a name it returns.
      {"ChosenExists", "draft.eml", "draft.eml", {}, "draft.eml"},
      {"NewName", "fresh", nullptr, {}, "fresh.eml"},
      {"DottedNameKept", "notes.v2", "notes.v2.eml", mrNo, nullptr},
      {"DottedNameReplaced", "notes.v2", "notes.v2.eml", mrYes, "notes.v2.eml"},
      {"MsgBecomesEml", "old.msg", "old.eml", mrNo, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Dir_ / c.Name;
    fs::create_directory(folder);
    const auto in = [&](const char* name) { return folder + "/" + name; };
    if (c.Existing) Write(in(c.Existing), "Subject: before\r\n\r\nthe old one\r\n");
    const auto before = Contents(folder);
    TMEditForm* window = NewMessageWindow(*Manager_, Context_);
    QTest::keyClicks(Field(window, "Subject"), QStringLiteral("plans"));
    QTest::keyClicks(window->MesgPane()->Body(), QStringLiteral("New text."));
    Dialogs_.Saves = {QString::fromStdString(in(c.Chosen))};
    Dialogs_.Suffixes.clear();
    Answers_.clear();
    // A case with no question gets no scripted answer, so an unexpected question would be answered
    // by its default and show up in Shown_.
    if (c.Answer) Answers_ = {*c.Answer};
    Shown_.clear();

    // SaveMessageAs reports true only when the message was written.
    EXPECT_EQ(window->SaveMessageAs(), c.Written != nullptr);
    EXPECT_EQ(Dialogs_.Suffixes, std::vector<QString>{QStringLiteral("eml")});
    ASSERT_EQ(Shown_.size(), c.Answer ? 1 : 0) << Shown_.join(u'\n').toStdString();
    if (c.Answer) {
      EXPECT_TRUE(Shown_.front().contains(QString::fromStdString(folder)))
          << Shown_.front().toStdString();
    }
    // The scripted answer has to be used up, which shows the question was really asked.
    EXPECT_TRUE(Answers_.empty());
    if (c.Written) {
      EXPECT_EQ(window->FileName(), in(c.Written));
      EXPECT_NE(test::ReadAll(in(c.Written)).find("New text."), std::string::npos);
      EXPECT_FALSE(window->MesgPane()->IsModified());
    } else {
      EXPECT_EQ(Contents(folder), before) << "nothing replaced without a yes";
      EXPECT_TRUE(window->FileName().empty());
      EXPECT_TRUE(window->MesgPane()->IsModified());
      // Clears the modified flag before deleting, as proposedFolder does, so the window goes
      // without a pending change.
      window->MesgPane()->SetModified(false);
    }
    delete window;
  }
}

TEST_F(MEditFormTest, ANewMessageIsSavedWhereTheLastOneWentElseInTheDocuments) {
  // A home of the test's own, so that the documents folder can come and go.
  const fs::path home = fs::path(Dir_ / "home");
  fs::create_directory(home);
  // HOME and XDG_CONFIG_HOME are pointed into the temporary directory, so the documents folder
  // looked up is one the test controls.
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(home.string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
  struct TRestore {
    QByteArray Home, Config;
    // Runs even when an ASSERT ends the test early. A variable that was unset before is unset
    // again rather than set to empty.
    ~TRestore() {
      qputenv("HOME", Home);
      if (Config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
      else
        qputenv("XDG_CONFIG_HOME", Config);
    }
  } restore{oldHome, oldConfig};
  // Opens a new message with the subject "trip", cancels Save As through an empty script and
  // returns the folder of the name that was proposed.
  const auto proposedFolder = [&] {
    TMEditForm* window = NewMessageWindow(*Manager_, Context_);
    QTest::keyClicks(Field(window, "Subject"), QStringLiteral("trip"));
    Dialogs_.Saves.clear();
    window->SaveMessageAs();  // cancelled
    window->MesgPane()->SetModified(false);
    delete window;
    const fs::path proposed = Dialogs_.Proposed.back().toStdString();
    EXPECT_EQ(proposed.filename(), "trip.eml");
    return proposed.parent_path();
  };

  // With no home/Documents the proposal is home itself; once that folder exists, it is preferred.
  EXPECT_EQ(proposedFolder(), home) << "no documents folder: home";
  fs::create_directory(home / "Documents");
  EXPECT_EQ(proposedFolder(), home / "Documents");
  // Saved once elsewhere: the next new message starts there.
  const fs::path elsewhere = fs::path(Dir_ / "letters");
  fs::create_directory(elsewhere);
  TMEditForm* window = NewMessageWindow(*Manager_, Context_);
  QTest::keyClicks(window->MesgPane()->Body(), QStringLiteral("Hello."));
  // Saving here, as first.eml, makes the folder the remembered one, which then beats Documents for
  // the next new message.
  Dialogs_.Saves = {QString::fromStdString((elsewhere / "first").string())};
  ASSERT_TRUE(window->SaveMessageAs());
  EXPECT_EQ(proposedFolder(), elsewhere);
}

TEST_F(MEditFormTest, AFileThatIsNoMessageIsRefusedAndTheWindowKeepsItsMessage) {
  const std::string folder = CopySamples();
  const std::string shown = folder + "/basic-plain.eml";
  TMEditForm* window = OpenMessageFile(*Manager_, Context_, shown);
  ASSERT_NE(window, nullptr);
  const QString subject = Field(window, "Subject")->text();
  ASSERT_FALSE(subject.isEmpty());
  Write(Dir_ / "empty.eml", "");
  // The string is built with an explicit length of 12 so that the embedded NUL bytes reach the
  // file.
  Write(Dir_ / "outlook.msg", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12));
  Write(Dir_ / "notes.txt", "Subject: a text file\n\nbody\n");
  // Covers an empty file, a binary .msg, a text file and a path that does not exist; each must
  // give exactly one box naming the file.
  for (const std::string name : {"empty.eml", "outlook.msg", "notes.txt", "missing.eml"}) {
    SCOPED_TRACE(name);
    Shown_.clear();
    Dialogs_.Opens = {QString::fromStdString(Dir_ / name)};
    Action(window, "mOpenFile")->trigger();
    ASSERT_EQ(Shown_.size(), 1);
    EXPECT_TRUE(Shown_.front().contains(QString::fromStdString(Dir_ / name)))
        << Shown_.front().toStdString();
    // A refused file changes nothing: the window keeps its earlier file name and fields.
    EXPECT_EQ(window->FileName(), shown);
    EXPECT_EQ(Field(window, "Subject")->text(), subject);
  }
  // A .msg holding a mail message is shown like an .eml.
  Write(Dir_ / "mail.msg", "Subject: from a msg file\r\n\r\nbody\r\n");
  Dialogs_.Opens = {QString::fromStdString(Dir_ / "mail.msg")};
  Shown_.clear();
  Action(window, "mOpenFile")->trigger();
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();
  EXPECT_EQ(window->FileName(), Dir_ / "mail.msg");
  EXPECT_EQ(Field(window, "Subject")->text(), QStringLiteral("from a msg file"));
}

TEST_F(MEditFormTest, OnlyAWindowShowingAMessageFileComesBackAfterARestart) {
  const std::string folder = CopySamples();
  const std::string file = folder + "/qp-body.eml";
  ASSERT_NE(OpenMessageFile(*Manager_, Context_, file), nullptr);
  // The window has its kind set but no file, and it must not come back after the restart.
  NewMessageWindow(*Manager_, Context_)->SetMesgExplKind(ekEmlFiles);  // no file yet
  TTriForm* outlook = NewExplorer(*Manager_, Context_, ekUnixBox);
  outlook->OpenLocation(QUENBY_SOURCE_DIR "/samples/mbox/rlug.mbox");
  ASSERT_TRUE(test::WaitFor([&] { return outlook->MesgList()->Count() == 5; }));
  outlook->MesgList()->SetItemIndex(0);
  // A message window taken from an mbox row with its kind set to ekOutlook; its explorer is
  // deleted before the windows are saved.
  outlook->OpenInMessageWindow(nullptr)->SetMesgExplKind(ekOutlook);
  delete outlook;
  ASSERT_EQ(MessageWindows().size(), 3u);
  ASSERT_TRUE(Manager_->SaveWindows());

  // Marks the program as terminating, deletes every message window and restores from the last
  // SaveWindows.
  const auto restart = [&] {
    Manager_->SetTerminating();
    for (TMEditForm* window : MessageWindows()) delete window;
    Manager_->RestoreWindows();
  };
  restart();
  ASSERT_EQ(MessageWindows().size(), 1u);
  TMEditForm* restored = MessageWindows().front();
  EXPECT_EQ(restored->FileName(), file);
  // A restored window has no list, so stepping stays disabled.
  EXPECT_EQ(restored->MesgList(), nullptr);
  EXPECT_FALSE(Action(restored, "aNextMesg")->isEnabled());
  EXPECT_FALSE(Field(restored, "Subject")->text().isEmpty());
  EXPECT_TRUE(Shown_.isEmpty()) << Shown_.join(u'\n').toStdString();

  // Its file gone, the restore says so and brings no empty window.
  ASSERT_TRUE(Manager_->SaveWindows());
  fs::remove(file);
  restart();
  EXPECT_TRUE(MessageWindows().empty());
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_TRUE(Shown_.front().contains(QString::fromStdString(file)))
      << Shown_.front().toStdString();
}

TEST_F(MEditFormTest, TheExternalProgramGetsANewPrivateFileEachTime) {
  TRecordingShell shell;
  // The shell is set for the whole process; TRestore puts back null at scope end, even after a
  // failed ASSERT.
  SetShell(&shell);
  struct TRestore {
    ~TRestore() { SetShell(nullptr); }
  } restore;
  TMemoryRegistry registry;
  test::TFakeDialogs optionDialogs;
  TOptions options(registry, optionDialogs);
  options.MessageEditorType = meExternal;
  // Context_ outlives these local options, so its pointer is cleared at the end before they go.
  Context_.Options = &options;
  TTriForm* explorer = Explorer(CopySamples());
  explorer->MesgList()->SetItemIndex(0);
  const std::string key = explorer->MesgList()->MesgName();
  // Two presses of Return on the same row ask the external program twice.
  for (int i = 0; i < 2; ++i) QTest::keyClick(explorer->MesgList(), Qt::Key_Return);
  EXPECT_TRUE(MessageWindows().empty());
  ASSERT_EQ(shell.Opened.size(), 2u);
  // Each open gets a file of its own, with the source message's bytes and a "quenbymail" name.
  EXPECT_NE(shell.Opened[0], shell.Opened[1]);
  for (const std::string& path : shell.Opened) {
    EXPECT_EQ(test::ReadAll(path), test::ReadAll(Dir_ / ("mail/" + key))) << path;
    EXPECT_TRUE(fs::path(path).filename().string().starts_with("quenbymail"));
    // Only the owner may read and write the copy; masking with perms::all drops the type bits
    // before comparing.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(path);
  }
  delete explorer;
  Context_.Options = nullptr;
}

TEST_F(MEditFormTest, OutlookExpressListsTakeNoNewMessage) {
  TTriForm* window = NewExplorer(*Manager_, Context_, ekOutlook);
  window->OpenLocation(QUENBY_SOURCE_DIR "/samples/oe");
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() > 0 && !window->Loading(); }));
  // Updates the actions' enabled state before reading it.
  window->UpdateActions();
  EXPECT_FALSE(Action(window, "ANewMessage")->isEnabled());
}

}  // namespace
}  // namespace quenby
