// Reading aloud in explorer windows on the offscreen platform, over a fake
// engine family whose events the test raises: the carets of the pane's
// fields following the spoken words.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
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

struct TDispatcherHolder {
  TQtSpeechDispatcher Dispatcher;
};

// The program's speech options over one fake family with the voice "Voice".
class TFakeSpeechOptions : private TDispatcherHolder, public TSpeechOptions {
 public:
  explicit TFakeSpeechOptions(std::unique_ptr<TFakeSpeechFamily> family)
      : TSpeechOptions(TSpeechFamilies{std::move(family), nullptr}, Dispatcher) {}
};

std::string Mail(const std::string& from, const std::string& subject, const std::string& body) {
  return "From: " + from + "\r\nTo: Bob <bob@x.org>\r\nSubject: " + subject +
         "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

class ExplorerSpeech : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    Boxes_ = {{"/m/box",
               {{"k1", Mail("Ann Example <ann@x.org>", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9D\x84\x9E aus Wien",
                            "First line\r\nsecond \xF0\x9D\x84\x9E line\r\nthird\r\n")},
                {"k2", Mail("cy@x.org", "Other", "Bye\r\n")}}}};
    Stores_[ekUnixBox] = [this] { return std::make_unique<test::TTestStore>(Boxes_, false); };
    Context_.Stores = &Stores_;
    auto family = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Voice"});
    Engine_ = family.get();
    TOptionsFactories factories;
    factories.SpeechOptions = [&family] {
      return std::make_unique<TFakeSpeechOptions>(std::move(family));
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

}  // namespace
}  // namespace quenby
