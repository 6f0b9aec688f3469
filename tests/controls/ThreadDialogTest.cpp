// The copier's progress dialog on the offscreen platform with a real
// worker: it closes when the worker ends, Cancel ends a running job without
// a hang, questions are asked through message boxes on the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <thread>

#include "TempDirNames.h"
#include "controls/MessageForm.h"
#include "controls/ThreadDialog.h"
#include "settings/GlobStrings.h"
#include "transfer/DropCopiers.h"

namespace quenby {
namespace {

class ThreadDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  void TearDown() override { SetMessageBoxAnswerer({}); }
};

TEST_F(ThreadDialog, AJobThatEndsAtOnceClosesTheDialog) {
  bool ran = false;
  TThreadDialog::RunModal(
      std::make_unique<TCopierThread>(TCopyOptions{}, [&](TCopierThread&) { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ThreadDialog, CancelEndsARunningJobAndTheDialog) {
  std::atomic<bool> sawBreak{false};
  QTimer::singleShot(150, [] {
    auto* dialog = qobject_cast<TThreadDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), dialog->screen()->availableGeometry().width() * 100 / 162);
    dialog->CancelCopyButton()->click();
  });
  // A job that would run for ever, checking its break flag as a copy does
  // between blocks.
  TThreadDialog::RunModal(
      std::make_unique<TCopierThread>(TCopyOptions{}, [&](TCopierThread& thread) {
        while (!thread.BreakRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawBreak = true;
      }));
  EXPECT_TRUE(sawBreak);
}

TEST_F(ThreadDialog, AsksOverwriteInAMessageBoxAndShowsTheFile) {
  TTempDir from, to;
  for (const char* name : {"a.eml", "b.eml", "c.eml"}) {
    WriteAll(from / name, std::string("new ") + name);
    WriteAll(to / name, "old");
  }
  int boxes = 0;
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    ++boxes;
    EXPECT_TRUE(box.MessageLabel()->text().contains(QStringLiteral("\"a.eml\"")));
    return static_cast<int>(mrYesToAll);
  });
  TThreadDialog::RunModal(std::make_unique<TDropCopierThread>(
      TCopyOptions{to.Path(), false, TCopyKind::Copy},
      std::vector<TDroppedFile>{{from / "a.eml", ""}, {from / "b.eml", ""}, {from / "c.eml", ""}}));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(ReadAll(to / "c.eml"), "new c.eml");
  EXPECT_EQ(FileNames(to.Path()), (std::vector<std::string>{"a.eml", "b.eml", "c.eml"}));
}

// The worker's texts are posted before its question, so the dialog shows
// them by the time the question is asked.
TEST_F(ThreadDialog, ShowsTheCurrentFileAndAsksErrorsWithRetryIgnoreCancel) {
  QStringList shown;
  std::vector<TErrorAnswer> answers;
  SetMessageBoxAnswerer([&](const TTntMessageForm& box) {
    for (const QWidget* window : QApplication::topLevelWidgets())
      if (const auto* dialog = qobject_cast<const TThreadDialog*>(window))
        shown << dialog->NameLabel()->text() << dialog->PercentLabel()->text();
    EXPECT_NE(box.Button(TMsgDlgBtn::Retry), nullptr);
    return static_cast<int>(answers.empty() ? mrRetry : mrIgnore);
  });
  TThreadDialog::RunModal(
      std::make_unique<TCopierThread>(TCopyOptions{}, [&](TCopierThread& thread) {
        thread.SetTexts({"m.eml", "/from/", "/to/m.eml"});
        const TCopierCalls calls = thread.Calls();
        answers.push_back(calls.AskError(u"failed"));
        answers.push_back(calls.AskError(u"failed again"));
      }));
  EXPECT_EQ(answers, (std::vector<TErrorAnswer>{TErrorAnswer::Retry, TErrorAnswer::Ignore}));
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown[0], QStringLiteral("m.eml"));
  EXPECT_EQ(shown[1], QStringLiteral("0% done"));
}

TEST_F(ThreadDialog, AFailureOfTheJobIsRaisedAfterTheDialogClosed) {
  EXPECT_THROW(TThreadDialog::RunModal(std::make_unique<TCopierThread>(
                   TCopyOptions{}, [](TCopierThread&) { throw std::runtime_error("boom"); })),
               std::runtime_error);
}

}  // namespace
}  // namespace quenby
