// A long marked text in a read-only rich edit: the first slice shows at
// once, the rest follows on the event loop and ends as exactly the text
// with its italics; whoever needs the whole text gets it at once, and a
// new text ends a fill that is still running.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>

#include "QtWait.h"
#include "controls/SlicedFill.h"
#include "controls/WideRichEdit.h"
#include "text/MesgDisplay.h"

namespace quenby {
namespace {

// Every third line a quote; about 40 units a line, several slices long.
TMarkedText LongText(const char16_t* word, int lines = 15000) {
  TBodyView view;
  for (int i = 0; i < lines; ++i) {
    const std::u16string number = QString::number(i).toStdU16String();
    view.Lines.push_back((i % 3 == 0 ? u"> " : u"") + std::u16string(word) + u" line " + number);
    view.Quote.push_back(i % 3 == 0);
  }
  return MarkBodyView(view);
}

QString Text(const TMarkedText& marked) {
  return QString::fromStdU16String(marked.Text);
}

bool Filled(const TWideRichEdit& edit, const TMarkedText& marked) {
  return edit.toPlainText().size() == static_cast<qsizetype>(marked.Text.size());
}

TEST(SlicedFill, ALongTextArrivesInSlicesAndEndsAsTheMarkedText) {
  TWideRichEdit edit;
  edit.setReadOnly(true);
  const TMarkedText marked = LongText(u"word");
  ASSERT_GT(marked.Text.size(), 4 * TSlicedFill::SliceSize);
  edit.SetMarkedText(marked);
  const qsizetype first = edit.toPlainText().size();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, static_cast<qsizetype>(marked.Text.size()));
  EXPECT_EQ(edit.textCursor().position(), 0);

  ASSERT_TRUE(test::WaitFor([&] { return Filled(edit, marked); }));
  EXPECT_EQ(edit.toPlainText(), Text(marked)) << "positions are the text's own";
  EXPECT_FALSE(edit.document()->isModified());
  EXPECT_EQ(edit.textCursor().position(), 0);
  // Quote lines italic, the others not, across every slice.
  int line = 0;
  for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next(), ++line) {
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::NextCharacter);
    ASSERT_EQ(cursor.charFormat().fontItalic(), line % 3 == 0) << "line " << line;
  }
}

// Once the text is in, nothing wakes the event loop: a timer left behind
// keeps a core busy while the window does nothing.
TEST(SlicedFill, AFilledTextLeavesNoTimerRunning) {
  class TTimerCount : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      Count += event->type() == QEvent::Timer;
      return false;
    }
    int Count = 0;
  };
  for (const int lines : {3, 15000}) {
    TWideRichEdit edit;
    edit.setReadOnly(true);
    const TMarkedText marked = LongText(u"word", lines);
    edit.SetMarkedText(marked);
    ASSERT_TRUE(test::WaitFor([&] { return Filled(edit, marked); }));
    auto* fill = edit.findChild<TSlicedFill*>();
    ASSERT_TRUE(fill);
    TTimerCount timers;
    fill->installEventFilter(&timers);
    QTest::qWait(100);
    EXPECT_EQ(timers.Count, 0) << lines << " lines";
  }
}

TEST(SlicedFill, WhatNeedsTheWholeTextCompletesIt) {
  TWideRichEdit edit;
  edit.setReadOnly(true);
  const TMarkedText marked = LongText(u"word");
  const QString last = QStringLiteral("word line 14999");

  edit.SetMarkedText(marked);
  EXPECT_TRUE(edit.SearchText(last));
  EXPECT_EQ(edit.textCursor().selectionEnd(), static_cast<int>(marked.Text.size()));

  edit.SetMarkedText(marked);
  EXPECT_EQ(edit.GetWideText().size(), static_cast<qsizetype>(marked.Text.size() + 14999))
      << "every break read as CR LF";

  edit.SetMarkedText(marked);
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit.textCursor().selectedText().size(), static_cast<qsizetype>(marked.Text.size()));
}

TEST(SlicedFill, ANewTextEndsTheFillStillRunning) {
  TWideRichEdit edit;
  edit.setReadOnly(true);
  edit.SetMarkedText(LongText(u"old"));
  edit.SetWideText(QStringLiteral("short"));
  const TMarkedText next = LongText(u"new", 2000);
  QTest::qWait(50);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("short")) << "nothing appended to a new text";

  edit.SetMarkedText(LongText(u"old"));
  edit.SetMarkedText(next);
  ASSERT_TRUE(test::WaitFor([&] { return Filled(edit, next); }));
  QTest::qWait(50);
  EXPECT_EQ(edit.toPlainText(), Text(next));
}

TEST(SlicedFill, AnEditableEditGetsItAllAtOnce) {
  TWideRichEdit edit;
  const TMarkedText marked = LongText(u"word");
  edit.SetMarkedText(marked);
  EXPECT_EQ(edit.toPlainText(), Text(marked));
}

}  // namespace
}  // namespace quenby
