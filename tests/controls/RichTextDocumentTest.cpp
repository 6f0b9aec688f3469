// Rich text into Qt's text documents: the model's paragraphs, line breaks
// and character formats arrive as blocks and fragments, and the two ways of
// setting text treat the undo history as a text control needs.
#include <gtest/gtest.h>

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "controls/RichTextDocument.h"

namespace quenby {
namespace {

// One run of a block with its format; Points is 0 when the run sets no point size of its own.
struct TFragment {
  QString Text;
  bool Bold;
  bool Italic;
  bool Underline;
  double Points;  // 0: the document's own size
  bool operator==(const TFragment&) const = default;
};

// Collects the runs of one block in order, reading bold as weight equal to QFont::Bold.
std::vector<TFragment> Fragments(const QTextBlock& block) {
  std::vector<TFragment> out;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat format = it.fragment().charFormat();
    out.push_back({it.fragment().text(), format.fontWeight() == QFont::Bold, format.fontItalic(),
                   format.fontUnderline(),
                   format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0});
  }
  return out;
}

TEST(RichTextDocumentTest, ShowsParagraphsBreaksAndFormats) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("old"));
  // \fs32 is in half-points, so " big" gets 16. \plain clears bold and italic, \line becomes
  // U+2028 in the same block, and \par makes U+2029. The two \par leave an empty second block, and
  // the table row forms the third with \cell as a tab.
  SetRichText(document,
              u"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
              u"\\'cf\\'f0\\'e8 \\b bold\\i\\fs32  big\\plain\\line\\ul u\\tab x\\par\\par "
              u"\\trowd\\pard\\intbl a\\cell b\\cell\\row}");
  ASSERT_EQ(document.blockCount(), 3);
  EXPECT_EQ(document.toRawText(), QStringLiteral(u"При bold big\u2028u\tx\u2029\u2029a\tb"));
  const std::vector<TFragment> expected{{QStringLiteral(u"При "), false, false, false, 0},
                                        {QStringLiteral("bold"), true, false, false, 0},
                                        {QStringLiteral(" big"), true, true, false, 16},
                                        {QStringLiteral(u"\u2028"), false, false, false, 0},
                                        {QStringLiteral("u\tx"), false, false, true, 0}};
  EXPECT_EQ(Fragments(document.firstBlock()), expected);
  // Setting the whole text leaves nothing to undo, yet undo stays enabled for later edits.
  EXPECT_FALSE(document.isUndoAvailable());
  EXPECT_TRUE(document.isUndoRedoEnabled());
}

TEST(RichTextDocumentTest, InsertReplacesTheSelectionAsOneUndoableEdit) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("abc XYZ def"));
  QTextCursor cursor(&document);
  cursor.setPosition(4);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  // Positions 4 to 7 select "XYZ". The inserted text, including its new paragraph, replaces it,
  // and a single undo brings the old text back.
  InsertRichText(cursor, u"{\\urtf1 \\b new\\b0\\par two}");
  EXPECT_EQ(document.toRawText(), QStringLiteral(u"abc new\u2029two def"));
  EXPECT_EQ(Fragments(document.firstBlock()).back(),
            (TFragment{QStringLiteral("new"), true, false, false, 0}));
  document.undo();
  EXPECT_EQ(document.toRawText(), QStringLiteral("abc XYZ def"));
}

TEST(RichTextDocumentTest, RecognisesRichTextByItsHeader) {
  EXPECT_TRUE(IsRichText(u"{\\RTF1 x}"));
  EXPECT_TRUE(IsRichText(u"{\\urtf1 x}"));
  EXPECT_FALSE(IsRichText(u"plain {\\rtf1"));
}

}  // namespace
}  // namespace quenby
