// Reading aloud in explorer windows on the offscreen platform, over a fake
// engine family whose events the test raises: the carets of the pane's
// fields following the spoken words, the Speak! menu's actions in two
// windows sharing the engine, and the menu saying why it cannot read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "../speech/FakeSpeechFamily.h"
#include "ExplorerTest.h"
#include "QtWait.h"
#include "TestStore.h"
#include "app/QtSpeechDispatcher.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Registry.h"
#include "settings/FakeDialogs.h"
#include "settings/Options.h"
#include "speech/SpeechOptions.h"

namespace quenby {
namespace {

using test::TFakeSpeechFamily;

std::string Mail(const std::string& from, const std::string& subject, const std::string& body) {
  return "From: " + from + "\r\nTo: Bob <bob@x.org>\r\nSubject: " + subject +
         "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

class ExplorerSpeech : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    Boxes_ = {{"/m/box",
               {{"k1", Mail("Ann Example <ann@x.org>",
                            "Gr\xC3\xBC\xC3\x9F"
                            "e \xF0\x9D\x84\x9E aus Wien",
                            "First line\r\nsecond \xF0\x9D\x84\x9E line\r\nthird\r\n")},
                {"k2", Mail("cy@x.org", "Other", "Bye\r\n")}}}};
    Stores_[ekUnixBox] = [this] { return std::make_unique<test::TTestStore>(Boxes_, false); };
    Context_.Stores = &Stores_;
    auto family = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Voice"});
    Engine_ = family.get();
    TOptionsFactories factories;
    factories.SpeechOptions = [&family] {
      return MakeQtSpeechOptions(TSpeechFamilies{std::move(family), nullptr});
    };
    Options_ = std::make_unique<TOptions>(Registry_, Dialogs_, std::move(factories));
    Speech_ = static_cast<TSpeechOptions*>(Options_->SpeechOptions());
    ASSERT_TRUE(test::WaitFor([this] { return Speech_->Probed(); }));
    Speech_->SetEngineName(u"Voice");
    Context_.Options = Options_.get();
    StartManager();
  }

  TTriForm* OpenBox() {
    TTriForm* window = NewExplorer(*Manager_, Context_, ekUnixBox);
    window->OpenLocation("/m/box");
    EXPECT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() > 0; }));
    return window;
  }
  static QAction* Action(TTriForm* window, const char* name) {
    return window->findChild<QAction*>(QString::fromLatin1(name));
  }
  // The enabled Speak! actions: Engines, Fields, Start, stOp, Pause, Resume.
  static std::string Enabled(TTriForm* window) {
    const std::pair<const char*, char> actions[] = {
        {"ASpeechEngines", 'E'}, {"AFieldsToSpeech", 'F'}, {"AStartSpeak", 'S'},
        {"AStopSpeak", 'O'},     {"APauseSpeak", 'P'},     {"AResumeSpeak", 'R'}};
    std::string on;
    for (const auto& [name, letter] : actions)
      on += Action(window, name)->isEnabled() ? letter : '-';
    return on;
  }
  static void Keys(TTriForm* window, Qt::Key key) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, key, Qt::ControlModifier | Qt::ShiftModifier);
  }
  static TMesgEditor* Pane(TTriForm* window) {
    return static_cast<TMesgEditor*>(window->MesgPane()->Widget());
  }
  static QLineEdit* Edit(TTriForm* window, const char* name) {
    return Pane(window)->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  // The engine reports a word of the current text, or its end; both reach
  // the window through the event loop.
  void Word(std::int32_t position) {
    Engine_->Sink->OnWord(Engine_->LastId, position);
    QCoreApplication::processEvents();
  }
  // Until the next text is spoken or reading stopped.
  void Finish(TTriForm* window) {
    const std::size_t spoken = Engine_->Spoken.size();
    Engine_->Sink->OnStart(Engine_->LastId);
    Engine_->Sink->OnEnd(Engine_->LastId);
    EXPECT_TRUE(test::WaitFor([&] {
      return Engine_->Spoken.size() > spoken || !Action(window, "AStopSpeak")->isEnabled();
    }));
  }
  void Speaks(const std::u16string& text) {
    ASSERT_FALSE(Engine_->Spoken.empty());
    EXPECT_EQ(QString::fromStdU16String(Engine_->Spoken.back()), QString::fromStdU16String(text));
  }

  test::TTestMailboxes Boxes_;
  TExplorerStores Stores_;
  TMemoryRegistry Registry_;
  test::TFakeDialogs Dialogs_;
  std::unique_ptr<TOptions> Options_;
  TSpeechOptions* Speech_ = nullptr;
  TFakeSpeechFamily* Engine_ = nullptr;
};

TEST_F(ExplorerSpeech, TheCaretFollowsTheSpokenWordInThePanesFields) {
  Speech_->ToAddr = oaNone;
  Speech_->Date = Speech_->MesgNumber = false;
  TTriForm* window = OpenBox();
  Action(window, "AStartSpeak")->trigger();
  Speaks(u"From Ann Example");
  Word(5 + 4);  // "Example"
  EXPECT_EQ(Edit(window, "FromRealName")->cursorPosition(), 4);

  Finish(window);
  Speaks(u"Subject Grüße 𝄞 aus Wien");
  // The user's selection meanwhile leaves the pane to the reader.
  window->MesgList()->SetItemIndex(1);
  QLineEdit* subject = Edit(window, "Subject");
  EXPECT_EQ(subject->text(), QStringLiteral("Grüße 𝄞 aus Wien"));
  for (const auto& [position, caret] : {std::pair{8 + 9, 9}, {8 + 999, 17}, {3, 17}}) {
    Word(position);
    EXPECT_EQ(subject->cursorPosition(), caret) << position << ": the label moves nothing";
  }

  Finish(window);
  QTextEdit* body = Pane(window)->Body();
  const QString text = body->toPlainText();
  Speaks(text.toStdU16String());
  // After a line break and a character beyond the first plane.
  const struct {
    QString Word;
    int Line;
  } words[] = {{QStringLiteral("line"), 1}, {QStringLiteral("third"), 2}};
  for (const auto& w : words) {
    const int at = static_cast<int>(text.indexOf(w.Word, text.indexOf(QLatin1Char('\n'))));
    Word(at);
    const QTextCursor caret = body->textCursor();
    EXPECT_EQ(caret.position(), at);
    EXPECT_FALSE(caret.hasSelection());
    EXPECT_EQ(caret.blockNumber(), w.Line);
    EXPECT_EQ(body->document()->characterAt(at), w.Word[0]);
  }
  Word(static_cast<int>(text.size()) + 50);
  EXPECT_EQ(body->textCursor().position(), text.size()) << "clamped to the text";

  Finish(window);  // the next message: the one after the user's choice is none
  EXPECT_FALSE(Action(window, "AStopSpeak")->isEnabled());
}

TEST_F(ExplorerSpeech, TheActionsFollowTheEngineInEveryWindow) {
  Speech_->FromAddr = Speech_->ToAddr = oaNone;
  Speech_->Date = Speech_->MesgNumber = false;
  Speech_->Subj = soNever;
  TTriForm* a = OpenBox();
  TTriForm* b = OpenBox();
  EXPECT_EQ(Enabled(a), "EFS---");
  Keys(a, Qt::Key_S);
  ASSERT_EQ(Engine_->Spoken.size(), 1u) << "Ctrl+Shift+S starts";
  // The other window learns at once that the engine is taken, not when
  // its menu next opens.
  EXPECT_EQ(Enabled(a), "---O--");
  EXPECT_EQ(Enabled(b), "------");

  Engine_->Sink->OnStart(Engine_->LastId);
  QCoreApplication::processEvents();
  EXPECT_EQ(Enabled(a), "---OP-");
  Keys(a, Qt::Key_P);
  EXPECT_EQ(Enabled(a), "---O-R");
  Keys(a, Qt::Key_R);
  EXPECT_EQ(Engine_->Calls, (std::vector<std::string>{"pause", "resume"}));

  // Between two messages the engine is free: b starts and takes it over.
  Engine_->Sink->OnEnd(Engine_->LastId);
  QCoreApplication::processEvents();
  EXPECT_EQ(Enabled(b), "EFS---");
  Action(b, "AStartSpeak")->trigger();
  ASSERT_EQ(Engine_->Spoken.size(), 2u);
  EXPECT_EQ(Enabled(a), "------") << "a stopped reading";
  EXPECT_EQ(Enabled(b), "---O--");
  QCoreApplication::processEvents();  // a's next message is not read
  EXPECT_EQ(Engine_->Spoken.size(), 2u);
  delete a;  // nor does closing a stop b
  EXPECT_EQ(Engine_->Calls.size(), 2u);
  EXPECT_TRUE(Speech_->Busy());
  Keys(b, Qt::Key_O);
  EXPECT_EQ(Engine_->Calls.back(), "cancel");
  EXPECT_EQ(Enabled(b), "EFS---");
}

TEST_F(ExplorerSpeech, TheMenuSaysWhyItCannotRead) {
  TTriForm* window = OpenBox();
  QAction* why = Action(window, "ASpeechState");
  EXPECT_FALSE(why->isVisible());
  Speech_->SetEngineName(u"gone");  // uninstalled since it was chosen
  EXPECT_EQ(Enabled(window), "EF----");
  EXPECT_TRUE(why->isVisible());
  EXPECT_FALSE(why->isEnabled());
  EXPECT_EQ(why->text(),
            QStringLiteral("No speech engine is chosen: choose one under Speech engines."));
  EXPECT_EQ(Action(window, "AStartSpeak")->statusTip(), why->statusTip());
  EXPECT_EQ(why->toolTip(), why->text());
  EXPECT_TRUE(window->findChild<QMenu*>(QStringLiteral("SpeakMenu"))->actions().contains(why));
  Speech_->SetEngineName(u"Voice");
  EXPECT_FALSE(why->isVisible());
  EXPECT_EQ(Enabled(window), "EFS---");
}

}  // namespace
}  // namespace quenby
