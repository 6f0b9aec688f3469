// The wide text controls: their rules without a widget, the line list over
// a text document, and the controls on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "controls/ActionRouter.h"
#include "controls/EditActions.h"
#include "controls/ItemsEvents.h"
#include "controls/WideEditText.h"
#include "controls/WideRichEdit.h"

namespace quenby {
namespace {

// Converting to UTF-8 lets results be compared with the cases' literals and printed readably when
// an expectation fails.
std::string Utf8(const QString& text) {
  return text.toStdString();
}

struct TBreakCase {
  const char16_t* In;
  const char* Out;  // with "\r\n" breaks
};

TEST(WideEditText, EveryLineBreakReadsAsCrLf) {
  for (const TBreakCase& c : {
           // Lone CR, lone LF, U+2028 and U+2029 each become CRLF. "\r\r\n" reads as two breaks, a
           // lone CR followed by a CRLF, and a trailing "\n\r" also gives two. Text without
           // breaks, including a no-break space and non-Latin letters, passes through unchanged.
           TBreakCase{u"a\r\nb", "a\r\nb"},
           {u"a\nb", "a\r\nb"},
           {u"a\rb", "a\r\nb"},
           {u"a\u2028b", "a\r\nb"},
           {u"a\u2029b", "a\r\nb"},
           {u"a\r\r\nb\n\r", "a\r\n\r\nb\r\n\r\n"},
           {u"\u00a0\u041f\u0440\u0438\u0432\u0435\u0442 \u0393\u03b5\u03b9\u03ac",
            "\u00a0Привет Γειά"},
       })
    EXPECT_EQ(Utf8(ToCrLf(QString::fromUtf16(c.In))), c.Out) << Utf8(QString::fromUtf16(c.In));
}

TEST(WideEditText, FirstLineEndsAtABreakOrNul) {
  EXPECT_EQ(FirstLine(u"Subject\r\nrest"), u"Subject");
  EXPECT_EQ(FirstLine(u"Subject\nrest"), u"Subject");
  EXPECT_EQ(FirstLine(u"Subject\u2028rest"), u"Subject");
  // The view is built with an explicit length of 3, so the NUL falls inside it and ends the first
  // line after "x".
  EXPECT_EQ(FirstLine(QStringView(u"x\0y", 3)), u"x");
  EXPECT_EQ(FirstLine(u"Привет Γειά"), u"Привет Γειά");
  // Text that starts with a break has an empty first line.
  EXPECT_EQ(FirstLine(u"\r\nrest"), u"");
}

struct TWordCase {
  const char16_t* Line;
  int Column;
  const char16_t* Word;
};

TEST(WideEditText, WordAtTheCaret) {
  for (const TWordCase& c : {
           // A column inside a word returns the whole word. A column on a delimiter returns that
           // single character. A column at or past the end of the line returns an empty string.
           TWordCase{u"hello world!", 6, u"world"},
           {u"hello world!", 8, u"world"},
           {u"hello world!", 11, u"!"},
           {u"hello world!", 12, u""},
           {u"hello world!", 40, u""},
           {u"hello world!", 5, u" "},
           {u"hello world!", 0, u"hello"},
           {u"snake_case", 7, u"case"},
           {u"x=\u0442\u0435\u043a\u0441\u0442;", 4, u"\u0442\u0435\u043a\u0441\u0442"},
           {u"a\U0001F600b c", 2, u"a\U0001F600b"},  // a column inside a surrogate pair
       })
    EXPECT_EQ(WordAt(QString::fromUtf16(c.Line), c.Column), QString::fromUtf16(c.Word))
        << Utf8(QString::fromUtf16(c.Line)) << " at " << c.Column;
  // Tab, space, ASCII punctuation and DEL are delimiters.
  for (char16_t c : {u'\t', u' ', u'!', u'/', u':', u'@', u'[', u'_', u'`', u'{', u'~', u'\x7f'})
    EXPECT_TRUE(IsWordDelimiter(c)) << int(c);
  // Digits, letters and every character from U+0080 up belong to words.
  for (char16_t c : {u'0', u'9', u'A', u'z', u'\x80', u'\u00e9', u'\u0416'})
    EXPECT_FALSE(IsWordDelimiter(c)) << int(c);
}

TEST(WideEditText, AReadOnlyControlCopiesOnly) {
  TEditState s{.HasSelection = true,
               .ReadOnly = true,
               .HasText = true,
               .ClipboardHasText = true,
               .UndoAvailable = true,
               .RedoAvailable = false};
  TEditAnswers a = EditAnswers(s);
  EXPECT_TRUE(a.Copy);
  EXPECT_TRUE(a.SelectAll);
  // A read-only control offers Copy and SelectAll only, even though undo is reported as available.
  EXPECT_FALSE(a.Cut || a.Paste || a.Delete || a.Undo || a.Redo);
  s.ReadOnly = false;
  a = EditAnswers(s);
  EXPECT_TRUE(a.Copy && a.Cut && a.Paste && a.Delete && a.SelectAll && a.Undo);
  s = {};
  a = EditAnswers(s);
  // An all-false state enables nothing, not even SelectAll, because there is no text.
  EXPECT_FALSE(a.Copy || a.Cut || a.Paste || a.Delete || a.SelectAll || a.Undo || a.Redo);
}

TEST(WideLines, AddInsertPutDeleteByLogicalLine) {
  QTextDocument document;
  TWideRichEditStrings lines(document);
  EXPECT_EQ(lines.Count(), 0);
  lines.Add(QStringLiteral("a"));
  lines.Add(QStringLiteral("b"));
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(Utf8(lines.Text()), "a\r\nb\r\n");
  // Inserting past the end is ignored, both at Count() + 2 and at Count() + 1.
  lines.Insert(lines.Count() + 2, QStringLiteral("x"));
  lines.Insert(lines.Count() + 1, QStringLiteral("x"));
  EXPECT_EQ(Utf8(lines.Text()), "a\r\nb\r\n") << "past the end: nothing";
  lines.Insert(0, QStringLiteral("z"));
  lines.Put(1, QStringLiteral("A"));
  // A Put at a missing line is ignored, a Get returns an empty string, and a Delete past the end
  // is ignored.
  lines.Put(7, QStringLiteral("never"));
  EXPECT_EQ(Utf8(lines.Text()), "z\r\nA\r\nb\r\n");
  EXPECT_EQ(lines.Get(1), QStringLiteral("A"));
  EXPECT_EQ(lines.Get(3), QString());
  lines.Delete(0);
  lines.Delete(9);
  EXPECT_EQ(Utf8(lines.Text()), "A\r\nb\r\n");

  // A last line without a break: adding puts the break before the line.
  lines.SetText(QStringLiteral("p\nq"));
  lines.Add(QStringLiteral("r"));
  // The original last line "q" has no break. Add puts CRLF before "r" and leaves the new last line
  // without one too.
  EXPECT_EQ(Utf8(lines.Text()), "p\r\nq\r\nr");
  lines.Delete(2);
  EXPECT_EQ(Utf8(lines.Text()), "p\r\nq");
  lines.SetText(QString::fromUtf16(u"one\u2028two"));
  // U+2028 separates lines, so "one" and "two" count as two lines.
  EXPECT_EQ(lines.Count(), 2);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
}

TEST(WideRichEdit, TextGoesInWithAnyBreaksAndComesOutWithCrLf) {
  TWideRichEdit edit;
  for (const char16_t* text : {u"a\r\nb", u"a\nb", u"a\rb", u"a\u2028b"}) {
    edit.SetWideText(QString::fromUtf16(text));
    EXPECT_EQ(Utf8(edit.GetWideText()), "a\r\nb") << Utf8(QString::fromUtf16(text));
  }
  const QString words = QString::fromUtf16(u"Привет\u00a0мир Γειά σου");
  edit.SetWideText(words);
  EXPECT_EQ(edit.GetWideText(), words) << "non-breaking space and scripts survive";

  edit.SetWideText(QStringLiteral("one\ntwo three\nfour"));
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(2);
  cursor.setPosition(8, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  // Positions 2 to 8 of "one\ntwo three" cover "e", the break and "two ". The break is read out as
  // CRLF.
  EXPECT_EQ(Utf8(edit.SelectedText()), "e\r\ntwo ");
  // The cursor is a copy, so it only affects the editor after setTextCursor.
  edit.SetWideSelText(QStringLiteral("X\nY"));
  EXPECT_EQ(Utf8(edit.GetWideText()), "onX\r\nYthree\r\nfour");
  edit.undo();
  EXPECT_EQ(Utf8(edit.GetWideText()), "one\r\ntwo three\r\nfour") << "one undoable edit";
  cursor.setPosition(6);
  edit.setTextCursor(cursor);
  // Position 6 falls inside "two" on the second line.
  EXPECT_EQ(edit.WordAtCaret(), QStringLiteral("two"));
}

TEST(WideRichEdit, RichTextIsShownFormattedNotAsSource) {
  TWideRichEdit edit;
  // The lower-case, upper-case and "urtf1" headers are all loaded as rich text. The bold group
  // makes the first character bold.
  for (const char16_t* rtf :
       {u"{\\rtf1\\ansi {\\b bold} plain\\par next}", u"{\\RTF1 {\\b bold} plain\\par next}",
        u"{\\urtf1 {\\b bold} plain\\par next}"}) {
    edit.SetWideText(QString::fromUtf16(rtf));
    EXPECT_EQ(Utf8(edit.GetWideText()), "bold plain\r\nnext") << Utf8(QString::fromUtf16(rtf));
    QTextCursor first(edit.document());
    first.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
  }
  edit.SetWideText(QStringLiteral("text {\\rtf1 not at the start}"));
  // A header anywhere other than at the start leaves the text as plain source.
  EXPECT_EQ(Utf8(edit.GetWideText()), "text {\\rtf1 not at the start}");

  edit.SetWideText(QStringLiteral("one two"));
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(4);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  // The selection covers "two". The rich text replaces it with its plain reading, "three", as a
  // single undo step.
  edit.SetWideSelText(QStringLiteral("{\\rtf1 {\\i three}}"));
  EXPECT_EQ(Utf8(edit.GetWideText()), "one three");
  edit.undo();
  EXPECT_EQ(Utf8(edit.GetWideText()), "one two") << "one undoable edit";
}

TEST(WideRichEdit, SearchStartsAtTheSelectionsEnd) {
  class TBackward : public TWideRichEdit {
   public:
    QTextDocument::FindFlags SearchFlags() const override { return QTextDocument::FindBackward; }
  };
  TWideRichEdit edit;
  edit.SetWideText(QStringLiteral("cat dog\ncat bird"));
  // Each search starts at the end of the current selection, so the second "cat" is found at 8.
  EXPECT_TRUE(edit.SearchText(QStringLiteral("cat")));
  EXPECT_EQ(edit.textCursor().selectionStart(), 0);
  EXPECT_TRUE(edit.SearchText(QStringLiteral("cat")));
  EXPECT_EQ(edit.textCursor().selectionStart(), 8);
  // The third search finds no further match and leaves the selection at 8.
  EXPECT_FALSE(edit.SearchText(QStringLiteral("cat")));
  EXPECT_EQ(edit.textCursor().selectionStart(), 8) << "a miss keeps the selection";

  TBackward backward;
  backward.SetWideText(QStringLiteral("cat dog\ncat bird"));
  backward.moveCursor(QTextCursor::End);
  // With FindBackward returned from SearchFlags, a search from the end finds the later "cat"
  // first.
  EXPECT_TRUE(backward.SearchText(QStringLiteral("cat")));
  EXPECT_EQ(backward.textCursor().selectionStart(), 8);
}

TEST(WideEdit, OnlyTheFirstLineIsSetOrPasted) {
  TWideEdit edit;
  edit.SetWideText(QStringLiteral("Subject\r\nrest"));
  EXPECT_EQ(edit.GetWideText(), QStringLiteral("Subject"));
  edit.SetWideText(QString::fromUtf16(u"Привет Γειά"));
  EXPECT_EQ(edit.GetWideText(), QString::fromUtf16(u"Привет Γειά"));

  QApplication::clipboard()->setText(QStringLiteral("x\ny"));
  edit.setText(QStringLiteral("abc"));
  edit.Paste();
  // Only the first clipboard line, "x", is inserted.
  EXPECT_EQ(edit.text(), QStringLiteral("abcx"));
  edit.setText(QStringLiteral("abc"));
  // Selecting "b" makes the paste insert after it instead of replacing it, and the caret ends just
  // past the "x", at position 3.
  edit.setSelection(1, 1);
  edit.Paste();
  EXPECT_EQ(edit.text(), QStringLiteral("abxc")) << "at the selection's end, not replacing it";
  EXPECT_EQ(edit.cursorPosition(), 3);
  edit.setReadOnly(true);
  edit.Paste();
  EXPECT_EQ(edit.text(), QStringLiteral("abxc")) << "read-only: nothing";
  EXPECT_FALSE(edit.CanPaste());
}

// A window that counts the caret updates its controls post.
class TCaretWindow : public QWidget {
 public:
  int Updates = 0;

 protected:
  // Other custom events are dropped without reaching QWidget's handler, so the window only counts.
  void customEvent(QEvent* event) override {
    if (event->type() == EventType(WM_UPDATE_CARET)) ++Updates;
  }
};

class WideEditWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both controls are parented to Window, which deletes them. The line edit is moved down to y =
    // 120 so the two do not overlap.
    Rich = new TWideRichEdit(&Window);
    Line = new TWideEdit(&Window);
    Line->move(0, 120);
    Window.resize(300, 200);
    Window.show();
    // Focus changes only take effect in an active window, so the fixture waits until Window is
    // active.
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  }
  // The focus change is waited for because it may not be applied at once. The helper returns false
  // if it never arrives.
  bool Focus(QWidget* widget) {
    widget->setFocus();
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; });
  }

  TCaretWindow Window;
  TWideRichEdit* Rich = nullptr;
  TWideEdit* Line = nullptr;
};

TEST_F(WideEditWindow, TheCaretUpdateIsPostedOnlyFromTheFocusedControl) {
  Rich->SetWideText(QStringLiteral("one\ntwo"));
  ASSERT_TRUE(Focus(Line));
  // Events from the focus change are flushed before the counter is reset, so only the caret moves
  // that follow are counted.
  QCoreApplication::processEvents();
  Window.Updates = 0;
  Rich->moveCursor(QTextCursor::End);
  QCoreApplication::processEvents();
  EXPECT_EQ(Window.Updates, 0) << "not focused";
  ASSERT_TRUE(Focus(Rich));
  Rich->moveCursor(QTextCursor::Start);
  QCoreApplication::processEvents();
  EXPECT_GE(Window.Updates, 1);
  Window.Updates = 0;
  // A caret move inside the lines' update bracket posts nothing, not even after EndUpdate.
  Rich->WideLines().BeginUpdate();
  Rich->moveCursor(QTextCursor::End);
  Rich->WideLines().EndUpdate();
  QCoreApplication::processEvents();
  EXPECT_EQ(Window.Updates, 0) << "lines in an update";
}

TEST_F(WideEditWindow, PasteKeysGoThroughTheFirstLineRule) {
  QApplication::clipboard()->setText(QStringLiteral("x\ny"));
  Line->setText(QStringLiteral("abc"));
  ASSERT_TRUE(Focus(Line));
  Line->end(false);
  // Ctrl+V and Shift+Insert both paste only the first clipboard line, so each adds a single "x".
  QTest::keyClick(Line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Line->text(), QStringLiteral("abcx"));
  QTest::keyClick(Line, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Line->text(), QStringLiteral("abcxx"));
}

TEST_F(WideEditWindow, TheEditActionsFollowTheControlsAnswers) {
  QObject owner;
  const TEditActions set = MakeEditActions(&owner, TShortcutScope::Window);
  for (QAction* action : set.All()) ActionRouter().AddAction(action);
  const auto states = [&] {
    std::string out;
    for (QAction* action : set.All())
      out += !action->isVisible() ? 'h' : action->isEnabled() ? 'E' : '-';
    return out;
  };
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  Rich->SetWideText(QStringLiteral("read only"));
  Rich->setReadOnly(true);
  Rich->selectAll();
  ASSERT_TRUE(Focus(Rich));
  // The action states change only when UpdateActions runs, so it is called again after each change
  // of focus or text.
  ActionRouter().UpdateActions();
  // undo redo cut copy paste delete selectall find searchagain
  EXPECT_EQ(states(), "---E--E--") << "read-only: copy (and select all) only";

  ASSERT_TRUE(Focus(Line));
  QTest::keyClicks(Line, QStringLiteral("typed"));
  ActionRouter().UpdateActions();
  // In the line edit, undo and paste are enabled, along with select all. Nothing is selected, so
  // cut, copy and delete stay disabled.
  EXPECT_EQ(states(), "E---E-E--");
  set.Undo->trigger();
  EXPECT_EQ(Line->text(), QString());
  ActionRouter().UpdateActions();
  EXPECT_TRUE(set.Redo->isEnabled());
  set.Redo->trigger();
  EXPECT_EQ(Line->text(), QStringLiteral("typed"));
  ActionRouter().UpdateActions();
  set.SelectAll->trigger();
  ActionRouter().UpdateActions();
  // The Delete action removes the selection that select all just made.
  set.Delete->trigger();
  EXPECT_EQ(Line->text(), QString());
}

}  // namespace
}  // namespace quenby
