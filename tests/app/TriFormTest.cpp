// The explorer window on the offscreen platform, over a store kept in
// memory: kinds, counts, selection, the panes, saving and restoring.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ExplorerTest.h"
#include "QtWait.h"
#include "TempDir.h"
#include "TestStore.h"
#include "app/HelpLinks.h"
#include "app/KindChooser.h"
#include "app/LoadProgressBar.h"
#include "app/MEditForm.h"
#include "app/MailerDataModule.h"
#include "app/ManagerForm.h"
#include "app/MesgEditor.h"
#include "app/Screenshot.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "controls/ActionRouter.h"
#include "controls/Dialog.h"
#include "controls/FindRichEdit.h"
#include "controls/MessageForm.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "settings/FakeDialogs.h"
#include "settings/GlobStrings.h"
#include "settings/IniFile.h"
#include "settings/Options.h"

namespace quenby {
namespace {

// A minimal message with CRLF lines; its body "Body of <subject>" tells the tests which message
// the pane shows.
std::string Message(const std::string& subject) {
  return "From: a@example.org\r\nSubject: " + subject + "\r\n\r\nBody of " + subject + "\r\n";
}

// Records the filter and the starting folder of each dialog and answers with Answer; an empty
// Answer stands for a cancelled dialog.
class TFakeDialogs : public IStoreDialogs {
 public:
  QString OpenFile(QWidget*, const QString&, const QString& filter,
                   const QString& initial) override {
    Filters.push_back(filter);
    OpenInitials.push_back(initial);
    return Answer;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString& initial,
                   const QString&) override {
    Initials.push_back(initial);
    return Answer;
  }
  QString Answer;
  QStringList Initials;
  QStringList OpenInitials;
  QStringList Filters;
};

class TriFormTest : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    // Two mailboxes in memory, keyed by path; o2's subject, "Digest number 5", is the one the
    // digest tests open as a digest.
    Boxes_ = {
        {"/m/box", {{"k1", Message("first")}, {"k2", Message("second")}, {"k3", Message("third")}}},
        {"/m/other", {{"o1", Message("other")}, {"o2", Message("Digest number 5")}}}};
    // Each kind builds a fresh test store over the same Boxes_, so a mailbox added by a test is
    // seen by the next store made; only ekEmlFiles passes true.
    Stores_[ekUnixBox] = [this] {
      return Track(std::make_unique<test::TTestStore>(Boxes_, false));
    };
    Stores_[ekEmlFiles] = [this] {
      return Track(std::make_unique<test::TTestStore>(Boxes_, true));
    };
    Stores_[ekVirtual] = [this] {
      return Track(std::make_unique<test::TTestStore>(Boxes_, false));
    };
    Context_.Stores = &Stores_;
    Context_.Dialogs = &Dialogs_;
    StartManager();
  }
  // Keeps a plain pointer to the newest store for tests that read Chosen or set LoadingNow; it
  // stays valid only while the window holding that store keeps it.
  std::unique_ptr<TExplorerStore> Track(std::unique_ptr<test::TTestStore> store) {
    LastStore_ = store.get();
    return store;
  }

  TTriForm* OpenBox(const std::string& location = "/m/box") {
    TTriForm* window = NewExplorer(*Manager_, Context_, ekUnixBox);
    window->OpenLocation(location);
    // Waits only for rows to appear, not for the load to end.
    EXPECT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() > 0; }));
    return window;
  }
  // Panel 0 reads "Messages: n   Unread: m".
  static QString Status(TTriForm* window) { return window->StatusPanel(0)->text(); }

  test::TTestMailboxes Boxes_;
  TExplorerStores Stores_;
  TFakeDialogs Dialogs_;
  // Options for the tests that need them; they outlive the windows.
  TMemoryRegistry Registry_;
  test::TFakeDialogs OptionDialogs_;
  // Emplaced only by the tests that need options; declared after Registry_ and OptionDialogs_, so
  // it is destroyed before them.
  std::optional<TOptions> Options_;
  test::TTestStore* LastStore_ = nullptr;
};

TEST_F(TriFormTest, KindsSwapCollectionAndTree) {
  // A message files window starts with a folder tree.
  TTriForm* window = NewExplorer(*Manager_, Context_, ekEmlFiles);
  ASSERT_NE(window->Items(), nullptr);
  EXPECT_NE(window->TreePane(), nullptr);
  window->OpenLocation("/m/box");
  // Changing the kind drops the location, the loaded items and the tree.
  window->SetMesgExplKind(ekUnixBox);
  ASSERT_NE(window->Items(), nullptr);
  EXPECT_EQ(window->Location(), "");
  EXPECT_EQ(window->Items()->Count(), 0);
  EXPECT_EQ(window->TreePane(), nullptr);
  // Kinds without a store in this build, and Office Outlook, show an empty
  // list and count nothing rather than reading a missing collection.
  for (TMesgExplKind kind : {ekOfficeOutlook, ekOutlook}) {
    window->SetMesgExplKind(kind);
    EXPECT_EQ(window->Items(), nullptr) << kind;
    EXPECT_EQ(window->MesgList()->Count(), 0);
    EXPECT_EQ(Status(window), QStringLiteral("Messages: 0   Unread: 0"));
  }
  // No collection counts as zero messages and zero unread.
  EXPECT_EQ(StatusCounts(nullptr), std::make_pair(0, 0));
  window->SetMesgExplKind(ekNone);  // a restored unknown kind keeps what is there
  EXPECT_EQ(window->MesgExplKind(), ekNone);
}

TEST_F(TriFormTest, SelectingShowsTheMessageAndMarksItSeen) {
  TTriForm* window = OpenBox();
  QAbstractItemModelTester tester(window->MesgList()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenby Mailer 1: box"));
  // All three messages start unread.
  EXPECT_EQ(Status(window), QStringLiteral("Messages: 3   Unread: 3"));
  auto* prev = window->findChild<QAction*>(QStringLiteral("APrevMesg"));
  auto* next = window->findChild<QAction*>(QStringLiteral("aNextMesg"));

  window->MesgList()->SetItemIndex(0);
  ASSERT_TRUE(test::WaitFor([&] { return PaneText(window).contains(QStringLiteral("first")); }));
  EXPECT_TRUE(PaneText(window).contains(QStringLiteral("Subject: first\n")));
  // Selecting marks the message seen, so unread drops from 3 to 2.
  EXPECT_EQ(Status(window), QStringLiteral("Messages: 3   Unread: 2"));
  // Row 0 has no previous message; the next one exists.
  EXPECT_FALSE(prev->isEnabled());
  EXPECT_TRUE(next->isEnabled());

  window->MesgList()->SetItemIndex(2);
  ASSERT_TRUE(test::WaitFor([&] { return PaneText(window).contains(QStringLiteral("third")); }));
  EXPECT_TRUE(prev->isEnabled());
  EXPECT_FALSE(next->isEnabled());
  prev->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return PaneText(window).contains(QStringLiteral("second")); }));
  // Rows 0, 2 and 1 have now each been shown, so none is left unread.
  EXPECT_EQ(Status(window), QStringLiteral("Messages: 3   Unread: 0"));
  EXPECT_TRUE(Shown_.isEmpty());
}

TEST_F(TriFormTest, AMessageThatCannotBeReadIsReportedAndStaysUnseen) {
  TTriForm* window = OpenBox();
  auto* item = static_cast<test::TKeyedMesgItem*>(window->Items()->ItemAt(1));
  // Fail makes loading this item throw; the window reports the error text and must not mark it
  // seen.
  item->Fail = true;
  window->MesgList()->SetItemIndex(1);
  ASSERT_TRUE(test::WaitFor([&] { return !Shown_.isEmpty(); }));
  EXPECT_EQ(Shown_.front(), QStringLiteral("the message is gone"));
  EXPECT_EQ(item->Flags & mfSeen, 0);
  EXPECT_EQ(Status(window), QStringLiteral("Messages: 3   Unread: 3"));
}

TEST_F(TriFormTest, SavedWindowComesBackWithItsStoreAndMessage) {
  TTriForm* window = OpenBox();
  window->SetShowEditor(false);
  window->SetShowStatusBar(false);
  window->MesgList()->SetMessageSort(msFrom);
  window->MesgList()->SetInvertSort(true);
  window->MesgList()->SetItemIndex(1);
  // Waited for, so the saved MesgName is k2.
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->SelectedKey() == "k2"; }));
  ASSERT_TRUE(Manager_->SaveWindows());

  const TIniFile file(Dir_ / "options.ini");
  const std::vector<std::string> keys = file.ReadSection("TaskForm\\ 0");
  // The keys in the order SaveWindows writes them; the three Column entries follow ColumnsCount.
  const std::vector<std::string> expected = {
      "ClassName",       "Left",          "Top",          "ClientWidth",
      "ClientHeight",    "ShowEditor",    "MesgExplKind", "ShowToolbar",
      "ShowTree",        "ShowStatusBar", "MessageSort",  "InvertSort",
      "DateTimeDetails", "MesgName",      "ColumnsCount", "Column0",
      "Column1",         "Column2",       "MBoxFileName"};
  EXPECT_EQ(keys, expected);
  // The kind is saved by its enumerator's name.
  EXPECT_EQ(file.ReadString("TaskForm\\ 0", "MesgExplKind"), "ekUnixBox");

  TTriForm* restored = nullptr;
  ASSERT_NO_FATAL_FAILURE(CloseAndRestore(window, restored));
  EXPECT_EQ(restored->MesgExplKind(), ekUnixBox);
  EXPECT_EQ(restored->Location(), "/m/box");
  EXPECT_FALSE(restored->ShowEditor());
  EXPECT_FALSE(restored->ShowStatusBar());
  EXPECT_EQ(restored->MesgList()->MessageSort(), msFrom);
  EXPECT_TRUE(restored->MesgList()->InvertSort());
  EXPECT_TRUE(test::WaitFor([&] { return restored->MesgList()->SelectedKey() == "k2"; }));
}

TEST_F(TriFormTest, OpenFileGoesThroughTheDialogToTheStore) {
  TTriForm* window = OpenBox();
  Dialogs_.Answer = QStringLiteral("/m/other");
  window->findChild<QAction*>(QStringLiteral("AOpenFile"))->trigger();
  // Chosen records each path the store was asked to open, here just the one from the dialog.
  ASSERT_EQ(LastStore_->Chosen, std::vector<std::string>{"/m/other"});
  EXPECT_TRUE(Dialogs_.Filters.front().contains(QStringLiteral("*.mbox")));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenby Mailer 1: other"));
  EXPECT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 2; }));
  // Cancelled: nothing changes.
  Dialogs_.Answer.clear();
  window->AskOpenFile();
  // An empty answer opens nothing, so Chosen keeps its single entry.
  EXPECT_EQ(LastStore_->Chosen.size(), 1u);
  // The dialog starts where the list's file is, and in a window without one
  // at home, not wherever Qt's dialogs were last (the settings folder).
  EXPECT_EQ(Dialogs_.OpenInitials.back(), QStringLiteral("/m"));
  TTriForm* empty = NewExplorer(*Manager_, Context_, ekUnixBox);
  empty->AskOpenFile();
  EXPECT_EQ(Dialogs_.OpenInitials.back(), QDir::homePath());

  // A relative path is kept absolute: it is saved, and read by a later start.
  const QString before = QDir::currentPath();
  // With the current folder at "/", the relative "m/box" resolves to "/m/box".
  ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
  window->OpenLocation("m/box");
  QDir::setCurrent(before);
  EXPECT_EQ(window->Location(), "/m/box");
}

TEST_F(TriFormTest, ExportWritesTheWholeListOrSaysWhyNot) {
  std::vector<std::pair<std::size_t, std::string>> written;
  bool fail = false;
  // Records how many messages went to which path, or throws while fail is set.
  Context_.WriteMailbox = [&](const std::vector<const TMesgItem*>& messages,
                              const std::string& path) {
    if (fail) throw std::runtime_error("disk full");
    written.emplace_back(messages.size(), path);
  };
  TTriForm* window = OpenBox();
  auto* item = window->findChild<QAction*>(QStringLiteral("MExportToMBox"));
  // Brings the actions up to date with the loaded list before the enabled state is read.
  window->UpdateActions();
  ASSERT_TRUE(item->isEnabled());

  Dialogs_.Answer = QString::fromStdString(Dir_ / "out");
  item->trigger();
  ASSERT_EQ(written.size(), 1u);
  // All three messages of /m/box, with ".mbox" added to the bare name "out".
  EXPECT_EQ(written[0], std::make_pair(std::size_t{3}, Dir_ / "out.mbox"));
  // The export remembers the folder it wrote to, for the next dialog.
  EXPECT_EQ(window->MailboxFolder().toStdString() + "/", Dir_.Path());
  // The first export starts in the documents folder, not wherever Qt's
  // dialogs were last (at first start: the settings folder); the next where
  // the last one went.
  EXPECT_EQ(Dialogs_.Initials.front(), DefaultSaveFolder());

  // A list still loading is refused, never exported in part.
  LastStore_->LoadingNow = true;
  item->trigger();
  // The second dialog started where the first export went, and the refusal still wrote nothing.
  EXPECT_EQ(Dialogs_.Initials.back().toStdString() + "/", Dir_.Path());
  EXPECT_EQ(written.size(), 1u);
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_TRUE(Shown_[0].contains(QStringLiteral("still being read")));
  LastStore_->LoadingNow = false;

  // A failure is shown with the file it concerns.
  fail = true;
  // A name with its own extension, in upper case, is used as given.
  Dialogs_.Answer = QString::fromStdString(Dir_ / "x.MBX");
  item->trigger();
  ASSERT_EQ(Shown_.size(), 2);
  EXPECT_TRUE(Shown_[1].contains(QString::fromStdString(Dir_ / "x.MBX")))
      << Shown_[1].toStdString();
  // The box names both the file and the error thrown while writing it.
  EXPECT_TRUE(Shown_[1].contains(QStringLiteral("disk full")));

  // Cancelled: nothing.
  Dialogs_.Answer.clear();
  item->trigger();
  EXPECT_EQ(Shown_.size(), 2);
}

TEST_F(TriFormTest, DigestOpensInAWindowOfItsMessages) {
  TTriForm* window = OpenBox("/m/other");
  window->SetShowEditor(false);
  // Row 0 of /m/other is a plain message, so it opens in a message window.
  window->OpenItem(window->Items()->ItemAt(0));  // not a digest: a message window
  ASSERT_EQ(Manager_->TaskWindows().size(), 2u);
  EXPECT_NE(qobject_cast<TMEditForm*>(Manager_->TaskWindows().back()), nullptr);
  // Row 1's subject marks it as a digest, so it opens as a list of its parts held in memory.
  window->OpenItem(window->Items()->ItemAt(1));
  ASSERT_EQ(Manager_->TaskWindows().size(), 3u);
  auto* parts = qobject_cast<TTriForm*>(Manager_->TaskWindows().back());
  EXPECT_EQ(parts->MesgExplKind(), ekVirtual);
  // The parts window takes the editor setting of the window it came from.
  EXPECT_FALSE(parts->ShowEditor());
  ASSERT_NE(parts->Items(), nullptr);
  EXPECT_EQ(parts->Items()->Count(), 1);
  EXPECT_EQ(parts->windowTitle(), QStringLiteral("Quenby Mailer 3: Messages in memory"));
}

TEST_F(TriFormTest, ADigestIsShownWithoutTheAdvertisementFilter) {
  TOptions& options = Options_.emplace(Registry_, OptionDialogs_);
  // Upper case here matches the mixed-case line in the bodies, as the plain message's filtered
  // view below shows.
  options.Dictionary().Assign({u"VISIT OUR SHOP"});
  Context_.Options = &options;
  const std::string body = "\r\n\r\nText\r\nVisit our shop\r\nMore\r\n";
  Boxes_["/m/ads"] = {{"a1", "Subject: plain" + body}, {"a2", "Subject: Digest number 7" + body}};
  TTriForm* window = OpenBox("/m/ads");
  auto* pane = static_cast<TMesgEditor*>(window->MesgPane()->Widget());
  const QString advert = QStringLiteral("Visit our shop");
  const auto show = [&](const char* key, const char* subject) {
    window->MesgList()->SelectKey(key);
    return test::WaitFor([&] { return PaneText(window).contains(QString::fromLatin1(subject)); });
  };

  ASSERT_TRUE(show("a2", "Digest number 7"));
  EXPECT_TRUE(PaneText(window).contains(advert)) << "a digest is shown whole";
  EXPECT_TRUE(options.AdvertismentFilter) << "the option is never switched";
  // Another charset shows the same digest again, still whole.
  const int koi8r = pane->CharsetList()->findText(QStringLiteral("KOI8-R"));
  pane->CharsetList()->setCurrentIndex(koi8r);
  // activated is emitted by hand because setCurrentIndex alone does not emit it.
  emit pane->CharsetList()->activated(koi8r);
  EXPECT_TRUE(PaneText(window).contains(advert));
  // The next message is filtered again.
  ASSERT_TRUE(show("a1", "plain"));
  EXPECT_FALSE(PaneText(window).contains(advert)) << PaneText(window).toStdString();
  EXPECT_TRUE(PaneText(window).contains(QStringLiteral("Text")));
}

TEST_F(TriFormTest, NewWindowTakesTheKindAndViews) {
  TTriForm* window = NewExplorer(*Manager_, Context_, ekEmlFiles);
  window->OpenLocation("/m/box");
  window->SetShowEditor(false);
  auto* copy = qobject_cast<TTriForm*>(window->NewWindow());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->MesgExplKind(), ekEmlFiles);
  EXPECT_EQ(copy->Location(), "/m/box");
  EXPECT_TRUE(copy->ShowTree());
  EXPECT_FALSE(copy->ShowEditor());
  // For message files the title carries the full location, and this is the second task window.
  EXPECT_EQ(copy->windowTitle(), QStringLiteral("Quenby Mailer 2: /m/box"));
}

TEST_F(TriFormTest, CaretPanelFollowsTheMessageText) {
  TTriForm* window = OpenBox();
  window->activateWindow();
  QTextEdit* pane = static_cast<TMesgEditor*>(window->MesgPane()->Widget())->Body();
  QStringList lines;
  for (int i = 1; i <= 14; ++i)
    lines << QStringLiteral("line %1 ").arg(i).repeated(i == 12 ? 40 : 1);
  pane->setPlainText(lines.join(QLatin1Char('\n')));
  pane->setFocus();
  QTextCursor cursor(pane->document()->findBlockByNumber(11));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
  pane->setTextCursor(cursor);
  window->UpdateCaretPanel();
  // A wrapped paragraph is one line.
  EXPECT_EQ(window->StatusPanel(1)->text(), QStringLiteral("    12:  5"));
  window->MesgList()->setFocus();
  // With the list focused there is no caret to report, so the panel is emptied.
  window->UpdateCaretPanel();
  EXPECT_TRUE(window->StatusPanel(1)->text().isEmpty());
}

TEST_F(TriFormTest, MessagesSourceSwitchesToTheChosenKind) {
  TTriForm* window = OpenBox();
  int preselected = -1;
  SetDialogAnswerer([&](TDialog& dialog) {
    auto* group = dialog.findChild<TVarRadio*>();
    preselected = group->ItemIndex();
    // The radio items start at the first kind after ekNone, so kind k sits at index k - 1.
    group->SetItemIndex(ekEmlFiles - 1);
    dialog.OkButton()->click();
  });
  window->findChild<QAction*>(QStringLiteral("mMesgSource"))->trigger();
  // Cleared so later dialogs are not answered by this lambda.
  SetDialogAnswerer({});
  EXPECT_EQ(preselected, ekUnixBox - 1) << "the window's kind";
  EXPECT_EQ(window->MesgExplKind(), ekEmlFiles);
}

TEST_F(TriFormTest, ViewsDialogOffersTheTreeByKindAndCancelChangesNothing) {
  TTriForm* window = OpenBox();
  struct Seen {
    QString Caption;
    bool TreeEnabled = false;
    int Boxes = 0;
  } seen;
  // Installs an answerer that records the caption, the number of check boxes and whether the
  // first, the tree's, is enabled, then unchecks every box and clicks OK or Cancel; seen is
  // captured by reference and accept by value because the answerer outlives this call.
  auto answer = [&](bool accept) {
    SetDialogAnswerer([&seen, accept](TDialog& dialog) {
      seen.Caption = dialog.windowTitle();
      const QList<TVarCheck*> boxes = dialog.findChildren<TVarCheck*>();
      seen.Boxes = static_cast<int>(boxes.size());
      seen.TreeEnabled = boxes.value(0)->isEnabled();
      for (TVarCheck* box : boxes) box->setChecked(false);
      accept ? dialog.OkButton()->click() : dialog.CancelButton()->click();
    });
  };
  auto* views = window->findChild<QAction*>(QStringLiteral("mViews"));
  answer(false);
  views->trigger();
  EXPECT_EQ(seen.Caption, QStringLiteral("Views"));
  EXPECT_EQ(seen.Boxes, 3);
  EXPECT_FALSE(seen.TreeEnabled) << "a mailbox has no tree";
  // Cancel kept the editor and the status bar shown although the boxes were unchecked.
  EXPECT_TRUE(window->ShowEditor());
  EXPECT_TRUE(window->ShowStatusBar());

  // A message files window has a tree, so its box is enabled this time.
  window->SetMesgExplKind(ekEmlFiles);
  answer(true);
  views->trigger();
  SetDialogAnswerer({});
  EXPECT_TRUE(seen.TreeEnabled);
  EXPECT_FALSE(window->ShowTree());
  EXPECT_FALSE(window->ShowEditor());
  EXPECT_FALSE(window->ShowStatusBar());
}

TEST_F(TriFormTest, ADialogsOkWritesTheOptionsFileAtOnce) {
  // Without an exit the change is on disk: a crash later loses nothing.
  Manager_->SetTerminating();
  // The fixture's manager is replaced by one built with options, so the option dialogs are
  // enabled.
  Manager_.reset();
  TOptions& options = Options_.emplace(Registry_, OptionDialogs_);
  Context_.Options = &options;
  Manager_ = std::make_unique<TManagerForm>(Dir_ / "options.ini", &options);
  RegisterExplorer(*Manager_, Context_);
  TTriForm* window = OpenBox();
  const std::filesystem::path file = Dir_ / "options.ini";
  for (const char* name : {"mViews", "mColumns", "mMesgSort", "mFilter"}) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    for (bool accept : {false, true}) {
      // Removed before every try, so the file's existence shows whether this dialog's answer wrote
      // it.
      std::filesystem::remove(file);
      SetDialogAnswerer([accept](TDialog& dialog) {
        for (TVarCheck* box : dialog.findChildren<TVarCheck*>()) box->setChecked(false);
        accept ? dialog.OkButton()->click() : dialog.CancelButton()->click();
      });
      action->trigger();
      // Cancel writes nothing, OK writes at once.
      EXPECT_EQ(std::filesystem::exists(file), accept) << name << (accept ? " OK" : " Cancel");
    }
  }
  SetDialogAnswerer({});
  const TIniFile saved(file.string());
  EXPECT_EQ(saved.ReadString("TaskForm\\ 0", "ShowEditor"), "False");
  // mFilter's OK with every box unchecked turned the advertisement filter off and wrote it under
  // Options.
  EXPECT_FALSE(options.AdvertismentFilter);
  EXPECT_EQ(saved.ReadString("Options", "AdvertismentFilter"), "False");
}

TEST_F(TriFormTest, LaterMenusArePresentAndDisabled) {
  TTriForm* window = OpenBox();
  // Without options there is nothing for the option dialogs to edit.
  for (const char* name : {"AEditCopy", "AStartSpeak", "mMainOptions", "mFilter", "MAddFilter"}) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    EXPECT_FALSE(action->isEnabled()) << name;
  }
  for (const char* name : {"ANewMessage", "mFileNewExpl", "AOpenFile", "mColumns", "mMesgSort",
                           "mViews", "mMesgSource", "mSaveWindowsAndExit", "mExit", "mFont",
                           "mHelpContext", "mWebSite", "mSupport", "mAbout"})
    EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(TriFormTest, PictureWaitsForTheFirstMessage) {
  TTriForm* window = OpenBox();
  window->resize(640, 480);
  const std::string file = Dir_ / "shot.png";
  ASSERT_EQ(SaveWindowPicture(*window, file), "");
  EXPECT_TRUE(PaneText(window).contains(QStringLiteral("first")));
  QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  // The picture is in device pixels, the window size times its pixel ratio.
  EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio());
  const QRgb corner = image.pixel(0, 0);
  bool varied = false;
  // Samples every seventh pixel and stops at the first that differs from the top-left corner.
  for (int y = 0; y < image.height() && !varied; y += 7)
    for (int x = 0; x < image.width() && !varied; x += 7) varied = image.pixel(x, y) != corner;
  EXPECT_TRUE(varied);

  window->SetMesgExplKind(ekOfficeOutlook);
  // A kind with no store in this build gives the error text instead of a picture.
  EXPECT_EQ(SaveWindowPicture(*window, file), "this build has no store for the given path");
}

TEST_F(TriFormTest, TheEditMenuWorksOnTheFocusedControl) {
  TMailerDataModule module;  // the shared actions and the text context menu
  // FindAction returns the module's shared copy action.
  EXPECT_EQ(FindAction<TAEditCopy>(), module.EditActions().Copy);
  TTriForm* window = OpenBox();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const auto action = [&](const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  };
  const auto focus = [&](QWidget* widget) {
    widget->setFocus();
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; });
  };
  // What the menu shows when it opens.
  QMenu* edit = window->findChild<QMenu*>(QStringLiteral("EditMenu"));
  // aboutToShow is emitted by hand, so the menu updates its actions without opening a popup.
  const auto open = [&] { emit edit->aboutToShow(); };
  TMesgListView* list = window->MesgList();
  list->SetItemIndex(0);
  ASSERT_TRUE(focus(list));
  open();
  EXPECT_FALSE(action("AEditUndo")->isVisible());
  EXPECT_FALSE(action("AEditRedo")->isVisible());
  EXPECT_FALSE(action("AEditPaste")->isEnabled());  // a mailbox takes no drops
  for (const char* name :
       {"AEditCopy", "AEditDelete", "AEditSelectAll", "AEditFind", "AEditSearchAgain"})
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  // The pane's body: a received message's text can be selected and
  // searched, not changed.
  ASSERT_TRUE(focus(static_cast<TMesgEditor*>(window->MesgPane()->Widget())->Body()));
  open();
  EXPECT_FALSE(action("AEditDelete")->isEnabled());
  for (const char* name : {"AEditSelectAll", "AEditFind"})
    EXPECT_TRUE(action(name)->isEnabled()) << name;

  ASSERT_TRUE(focus(list));
  // Ctrl+A selects all three rows.
  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list->SelCount(), 3);
  list->SetItemIndex(2);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->Count(), 2);
  // The last row was deleted, so the selection moves to the new last row, "second".
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(PaneText(window).contains(QStringLiteral("Body of second"))) << "the pane follows";

  // The window's context menu is the shared one, working on the list.
  QStringList items;
  QWidget* target = nullptr;
  bool selectAllEnabled = false;
  // The context menu blocks in its own loop; this timer fires inside it and records the menu's
  // items, the router's target and SelectAll's state before closing it.
  QTimer::singleShot(0, window, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    for (QAction* item : popup->actions()) items.push_back(item->objectName());
    target = ActionRouter().Target();
    selectAllEnabled = module.EditActions().SelectAll->isEnabled();
    popup->close();
  });
  // The centre of row 0's first cell, sent to the viewport as a mouse request.
  const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &request);
  EXPECT_EQ(items.join(u','), QStringLiteral("AEditUndo,AEditRedo,AEditCut,AEditCopy,AEditPaste,"
                                             "AEditSelectAll,AEditFind,AEditSearchAgain"));
  EXPECT_EQ(target, list);
  EXPECT_TRUE(selectAllEnabled);
}

// The letter after "&" in a caption, upper-cased; 0 when none.
QChar Mnemonic(const QString& caption) {
  // Only the first "&" counts; "&File" gives 'F', and an "&" at the very end gives a null QChar.
  const qsizetype at = caption.indexOf(QLatin1Char('&'));
  return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toUpper() : QChar();
}

TEST_F(TriFormTest, EveryMenuTakesItsCaptionAndLetterFromTheLanguageFile) {
  for (const char* language : {"english.ini", "german.ini"}) {
    SCOPED_TRACE(language);
    // The language is loaded before the window is made, so its menus take the captions from that
    // file.
    LoadLanguage(std::string(QUENBY_SOURCE_DIR "/lang/") + language);
    TTriForm* window = OpenBox();
    // Within each menu, and along the bar, every caption is there and its
    // letter opens or chooses only it. The Edit items carry the captions
    // of their own actions.
    std::vector<QWidget*> menus{static_cast<QWidget*>(window->menuBar())};
    for (QMenu* menu : window->findChildren<QMenu*>())
      if (menu->objectName() != QLatin1String("EditMenu") &&
          menu->objectName() != QLatin1String("WindowMenu"))
        menus.push_back(menu);
    // Each menu keeps its own set of letters, so a letter may repeat across menus but not within
    // one.
    for (QWidget* menu : menus) {
      QSet<QChar> letters;
      for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        const QChar letter = Mnemonic(item->text());
        EXPECT_FALSE(letter.isNull())
            << item->objectName().toStdString() << " in " << menu->objectName().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
        letters.insert(letter);
      }
    }
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("mFile"))->title(),
              QString::fromUtf8(language[0] == 'e' ? "&File" : "&Datei"));
    // Alt and the letter open the menu.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // H opens the help menu in both languages.
    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);  // Help, Hilfe
    EXPECT_TRUE(QTest::qWaitFor([] {
      return QApplication::activePopupWidget() &&
             QApplication::activePopupWidget()->objectName() == QLatin1String("HelpMenu");
    }));
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // Deleted, so the next language's pass checks a window built afresh.
    delete window;
  }
}

TEST_F(TriFormTest, HelpItemsHandTheirAddressesToTheDesktop) {
  std::vector<QUrl> opened;
  bool takes = true;
  struct TRestore {
    ~TRestore() {
      // Puts back a handler that accepts every address, on every way out of the test.
      OpenUrlHandler() = [](const QUrl&) { return true; };
    }
  } restore;
  // Records each address handed to the desktop and replies with takes.
  OpenUrlHandler() = [&](const QUrl& url) {
    opened.push_back(url);
    return takes;
  };
  TTriForm* window = OpenBox();
  for (const char* name : {"mHelpContext", "mWebSite", "mSupport"})
    window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
  ASSERT_EQ(opened.size(), 3u);
  // Installed documentation, or the web site's help page without it.
  EXPECT_TRUE(opened[0].isLocalFile() || opened[0].toString().endsWith(QStringLiteral("/help/")));
  EXPECT_EQ(opened[1].scheme(), QStringLiteral("https"));
  EXPECT_EQ(opened[2].scheme(), QStringLiteral("mailto"));
  EXPECT_TRUE(opened[2]
                  .toString(QUrl::FullyEncoded)
                  .contains(QStringLiteral("?subject=Quenby%20Mailer%20")));
  EXPECT_TRUE(Shown_.isEmpty());
  // The subject is encoded whole: "&" and "#" would end it in a mail program.
  EXPECT_TRUE(SupportMailUrl(QStringLiteral("1 & 2 #3"))
                  .toString(QUrl::FullyEncoded)
                  .endsWith(QStringLiteral("?subject=Quenby%20Mailer%201%20%26%202%20%233")));
  // None of the listed files exists, so the web site's help page is used.
  EXPECT_EQ(HelpPageUrl({Dir_ / "none.md"}).toString(),
            WebSiteUrl().toString() + QStringLiteral("help/"));
  test::WriteAll(Dir_ / "README.md", "help");
  // The first listed file that exists is given as a local file address.
  EXPECT_EQ(HelpPageUrl({Dir_ / "none.md", Dir_ / "README.md"}),
            QUrl::fromLocalFile(QString::fromStdString(Dir_ / "README.md")));

  // No program for the address: said, with the address.
  takes = false;
  // With takes false the desktop refuses, and one box names the address.
  window->findChild<QAction*>(QStringLiteral("mWebSite"))->trigger();
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_TRUE(Shown_[0].contains(WebSiteUrl().toString())) << Shown_[0].toStdString();
}

TEST_F(TriFormTest, ThePaneFollowsTheListWhenItsMessageLeaves) {
  TTriForm* window = OpenBox();
  TMesgListView* list = window->MesgList();
  // In step: the pane shows the selected message, or nothing without one.
  const auto inStep = [&] {
    return test::WaitFor([&] {
      const TMesgItem* item = window->Items()->ItemAt(list->ItemIndex());
      return item ? PaneText(window).contains(
                        QString::fromStdString("Body of " + std::string(item->Subject())))
                  : PaneIsEmpty(window);
    });
  };
  // Another mailbox: the first one's message does not stay.
  list->SetItemIndex(0);
  ASSERT_TRUE(inStep());
  window->OpenLocation("/m/other");
  EXPECT_TRUE(test::WaitFor([&] { return list->Count() == 2; }));
  EXPECT_TRUE(inStep()) << PaneText(window).toStdString();
  EXPECT_FALSE(PaneText(window).contains(QStringLiteral("Body of first")));

  // The message shown is deleted: the one that takes its row is shown; the
  // last one deleted leaves the pane empty.
  list->SetItemIndex(1);
  ASSERT_TRUE(inStep());
  // Row 1 of two is deleted, so the remaining row takes the selection and the pane follows it.
  list->DeleteSelection();
  EXPECT_EQ(list->Count(), 1);
  EXPECT_TRUE(inStep()) << PaneText(window).toStdString();
  list->DeleteSelection();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(test::WaitFor([&] { return PaneIsEmpty(window); }));

  // A list emptied under the pane, as a folder that is read again.
  window->OpenLocation("/m/box");
  list->SetItemIndex(2);
  ASSERT_TRUE(inStep());
  // Emptied under the window, as when a folder is read again.
  window->Items()->Clear();
  EXPECT_TRUE(test::WaitFor([&] { return PaneIsEmpty(window); }));

  // Another kind.
  window->OpenLocation("/m/box");
  list->SetItemIndex(0);
  ASSERT_TRUE(inStep());
  window->SetMesgExplKind(ekEmlFiles);
  // Changing the kind clears the pane at once, with no wait.
  EXPECT_TRUE(PaneIsEmpty(window));
}

TEST_F(TriFormTest, CountsAndProgressMoveWhileALoadIsHeldAtABatch) {
  TTriForm* window = OpenBox();
  TMesgItems* items = window->Items();
  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
  ASSERT_NE(bar, nullptr);
  // A loader a quarter through its file has merged one batch and waits.
  items->SetLoadProgress(250, 1000);
  for (int i = 0; i < TMesgItems::kInsertBatch; ++i)
    items->Add(new test::TKeyedMesgItem(items, "n" + std::to_string(i), Message("new")));
  const QString held =
      QStringLiteral("Messages: %1   Unread: %1").arg(3 + TMesgItems::kInsertBatch);
  EXPECT_TRUE(test::WaitFor([&] { return Status(window) == held; }))
      << Status(window).toStdString();
  // Half a second into the load, the bar shows how far it is.
  EXPECT_TRUE(test::WaitFor([&] { return bar->isVisible(); }));
  // The bar counts in thousandths: 250 of 1000 shows as 250.
  EXPECT_EQ(bar->value(), 250);
  items->SetLoadProgress(0, 0);
  EXPECT_TRUE(test::WaitFor([&] { return !bar->isVisible(); }));

  // Under 500 ms into a load the bar stays hidden; at 500 ms, 1 of 3 shows as 333.
  EXPECT_EQ(LoadProgressValue({1, 2}, 499), -1);
  // No total, no bar, however long the load has run.
  EXPECT_EQ(LoadProgressValue({0, 0}, 10000), -1);
  EXPECT_EQ(LoadProgressValue({1, 3}, 500), 333);
  // A file of some gigabytes: no overflow, and never past the end.
  EXPECT_EQ(LoadProgressValue({std::int64_t{3} << 40, std::int64_t{4} << 40}, 900), 750);
  // More done than the total is held at 1000.
  EXPECT_EQ(LoadProgressValue({7, 5}, 900), 1000);
}

TEST_F(TriFormTest, LoadErrorsAreShownOncePerStoreWithTheFileAndThePlace) {
  TTriForm* window = OpenBox();
  const auto fail = [&](const std::string& path) {
    // A read error on path, with the reason and the byte offset 96.
    window->Items()->HandleLoadError(
        std::make_exception_ptr(EStreamError(TStreamErrorKind::Read, path, "short read", 96)));
  };
  fail("/m/box");
  // The same store twice must give one box only.
  fail("/m/box");
  ASSERT_TRUE(test::WaitFor([&] { return !Shown_.isEmpty(); }));
  // Gives a second box, if one were coming, time to arrive before the count is checked.
  QTest::qWait(50);
  ASSERT_EQ(Shown_.size(), 1);
  EXPECT_EQ(Shown_[0], QStringLiteral("The file cannot be read: /m/box at offset 96 (short read)"));
  // The window goes on: another store loads and reports its own error.
  window->OpenLocation("/m/other");
  EXPECT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 2; }));
  fail("/m/other");
  // Another store is reported on its own, although the window already showed one box.
  ASSERT_TRUE(test::WaitFor([&] { return Shown_.size() == 2; }));
  EXPECT_TRUE(Shown_[1].contains(QStringLiteral("/m/other")));
}

TEST_F(TriFormTest, AnExportSaysHowManyMessagesWentToWhichFile) {
  Context_.WriteMailbox = [](const std::vector<const TMesgItem*>&, const std::string&) {};
  TTriForm* window = OpenBox();
  Dialogs_.Answer = QString::fromStdString(Dir_ / "out.mbx");
  window->ExportToMailbox();
  // The status bar names the count, 3, and the file, whose extension ".mbx" was kept as given.
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("3 messages written to ") + QString::fromStdString(Dir_ / "out.mbx"));
}

TEST_F(TriFormTest, HeaderClicksSortAndInvertAndAreSavedWithTheList) {
  TTriForm* window = OpenBox();
  TMesgListView* list = window->MesgList();
  window->resize(800, 600);
  QHeaderView* header = list->horizontalHeader();
  const auto click = [&](int section) {
    // Clicks 5 pixels into the section, at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
  };
  const auto subjects = [&] {
    std::string order;
    for (int row = 0; row < list->Count(); ++row)
      order.append(window->Items()->ItemAt(row)->Subject()) += " ";
    return order;
  };
  ASSERT_EQ(subjects(), "first second third ");
  click(0);  // Subject, already the order: inverted
  EXPECT_EQ(subjects(), "third second first ");
  EXPECT_TRUE(list->InvertSort());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  click(0);
  EXPECT_EQ(subjects(), "first second third ");
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  click(2);  // From address: the sender's mode, as the sort dialog names it
  EXPECT_EQ(list->MessageSort(), msFrom);
  EXPECT_FALSE(list->InvertSort());
  EXPECT_EQ(header->sortIndicatorSection(), 1);  // the sender's first column

  // A column without a mode of its own sorts by the columns, it first, and
  // comes back so after a restart.
  TMailColumnsList columns;
  columns.Assign(list->Columns());
  columns.AddColumn(mcSize);
  list->SetColumns(columns);
  click(3);
  // The first click sorts by the column, the second inverts it.
  click(3);
  EXPECT_EQ(list->MessageSort(), msColumns);
  EXPECT_EQ(list->SortColumn(), mcSize);
  EXPECT_TRUE(list->InvertSort());
  ASSERT_TRUE(Manager_->SaveWindows());
  TTriForm* restored = nullptr;
  ASSERT_NO_FATAL_FAILURE(CloseAndRestore(window, restored));
  TMesgListView* again = restored->MesgList();
  EXPECT_EQ(again->MessageSort(), msColumns);
  EXPECT_EQ(again->SortColumn(), mcSize);
  EXPECT_TRUE(again->InvertSort());
  // After the restore the indicator is back on the Size column, section 3, descending.
  EXPECT_EQ(again->horizontalHeader()->sortIndicatorSection(), 3);
  EXPECT_EQ(again->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  // The sort dialog's choice ends the sort by one column.
  again->SetMessageSort(msSubject);
  EXPECT_EQ(again->SortColumn(), std::nullopt);
  // The sort dialog's choice drops the sort column, and the indicator moves to the Subject
  // section.
  EXPECT_EQ(again->horizontalHeader()->sortIndicatorSection(), 0);
}

TEST_F(TriFormTest, HomeAndEndSelectTheFirstAndLastMessageAndShowIt) {
  TTriForm* window = OpenBox();
  TMesgListView* list = window->MesgList();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  list->setFocus();
  list->SetItemIndex(1);
  // Home and End, with and without Ctrl, each leave one row selected and the pane on its message.
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Row;
    const char* Body;
  } cases[] = {{Qt::Key_End, {}, 2, "Body of third"},
               {Qt::Key_Home, {}, 0, "Body of first"},
               {Qt::Key_End, Qt::ControlModifier, 2, "Body of third"},
               {Qt::Key_Home, Qt::ControlModifier, 0, "Body of first"}};
  for (const auto& c : cases) {
    QTest::keyClick(list, c.Key, c.Modifiers);
    EXPECT_EQ(list->ItemIndex(), c.Row) << c.Key;
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(test::WaitFor([&] {
      return PaneText(window).contains(QString::fromLatin1(c.Body));
    })) << c.Body;
  }
}

}  // namespace
}  // namespace quenby
