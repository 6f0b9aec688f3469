// The wide rich edit's files and printing: real files in a temp folder.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QRegularExpression>
#include <QTextCursor>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "controls/WideRichEdit.h"
#include "platform/Errors.h"

namespace quenby {
namespace {

// QString::toStdString yields UTF-8, so the expected texts in the cases can be written as ordinary
// UTF-8 literals.
std::string Utf8(const QString& text) {
  return text.toStdString();
}

// One load case: the raw bytes written to the file and the text that loading must produce from
// them.
struct TLoadCase {
  const char* Name;
  std::string Bytes;
  const char* Text;  // as read back, breaks as CR LF
};

TEST(WideLinesFile, LoadsByTheByteOrderMarkAndAnyLineBreak) {
  test::TTempDir dir;
  using namespace std::string_literals;
  // Cases whose bytes contain zeros need the s suffix; a plain literal would stop at the first
  // zero byte and lose the rest.
  for (const TLoadCase& c : {
           TLoadCase{"utf-8 mark", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xC2\xA0x\r\ny", "Пр\u00a0x\r\ny"},
           {"utf-16le mark", "\xFF\xFE\x1F\x04 \x00\n\x00y\x00"s, "П \r\ny"},
           {"utf-16be mark", "\xFE\xFF\x04\x1F\x00 \x00\r\x00y"s, "П \r\ny"},
           {"no mark, utf-8", "\xD0\x9F\xD1\x80\xD0\xB8\n", "При\r\n"},
           {"empty", "", ""},
           {"cr, lf and cr lf", "a\rb\nc\r\nd\r\r\n", "a\r\nb\r\nc\r\nd\r\n\r\n"},
           {"rtf stays source in plain mode", "{\\rtf1 \\b x}", "{\\rtf1 \\b x}"},
       }) {
    const std::string path = dir / "in.txt";
    test::WriteAll(path, c.Bytes);
    QTextDocument document(QStringLiteral("old"));
    TWideRichEditStrings lines(document);
    // Each case loads twice into the same object, from the file and then from a stream, so each
    // load must replace the earlier text, not add to it.
    lines.LoadFromFile(path);
    EXPECT_EQ(Utf8(lines.Text()), c.Text) << c.Name;
    std::istringstream in(c.Bytes);
    lines.LoadFromStream(in);
    EXPECT_EQ(Utf8(lines.Text()), c.Text) << c.Name << " from a stream";
  }

  // The document starts with known text so the end of the test can show that a failed open leaves
  // it as it was.
  QTextDocument document(QStringLiteral("kept"));
  TWideRichEditStrings lines(document);
  const std::string missing = dir / "missing.txt";
  try {
    lines.LoadFromFile(missing);
    // ADD_FAILURE lets the test go on, so the check that the text was kept still runs even when no
    // exception was thrown.
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamErrorKind::CannotOpen);
    EXPECT_EQ(e.Path(), missing);
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  EXPECT_EQ(Utf8(lines.Text()), "kept") << "a failed load changes nothing";
}

TEST(WideLinesFile, WhatIsSavedLoadsBack) {
  test::TTempDir dir;
  const std::string path = dir / "saved.txt";
  const QString text = QString::fromUtf16(u"Привет\u00a0мир\r\n\r\n\u00a0Γειά\r\n");
  QTextDocument document;
  TWideRichEditStrings lines(document);
  lines.SetText(text);
  // The target already holds other bytes, so saving must overwrite it; the directory count then
  // shows no backup or temporary file is left beside it.
  test::WriteAll(path, "old text");
  lines.SaveToFile(path);
  // Plain text is saved with the same three-byte mark that the first load case reads.
  EXPECT_EQ(test::ReadAll(path).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "the old file replaced, nothing left beside it";
  QTextDocument loaded;
  TWideRichEditStrings again(loaded);
  again.LoadFromFile(path);
  EXPECT_EQ(again.Text(), text);
  std::ostringstream out;
  lines.SaveToStream(out);
  // Saving to a stream must give exactly the bytes that saving to the file wrote.
  EXPECT_EQ(out.str(), test::ReadAll(path));

  // Rich mode: RTF comes in formatted, goes out as HTML and loads back so.
  const std::string rtf = dir / "in.rtf";
  test::WriteAll(rtf, "{\\rtf1\\ansi plain {\\b bold}\\par next}");
  QTextDocument rich;
  TWideRichEditStrings richLines(rich);
  richLines.SetPlainText(false);
  richLines.LoadFromFile(rtf);
  const std::string html = dir / "out.html";
  richLines.SaveToFile(html);
  EXPECT_EQ(test::ReadAll(html).rfind("<!DOCTYPE HTML", 0), 0u);
  QTextDocument back;
  TWideRichEditStrings backLines(back);
  backLines.SetPlainText(false);
  backLines.LoadFromFile(html);
  EXPECT_EQ(Utf8(backLines.Text()), "plain bold\r\nnext");
  QTextCursor cursor(&back);
  // A cursor's char format describes the character before its position: at 8 that is the second
  // letter of "bold", at 3 the third letter of "plain".
  cursor.setPosition(8);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  cursor.setPosition(3);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

// Counts page objects in a PDF: "/Type /Page" followed by any character but 's', so the "/Pages"
// tree node is not counted; Latin-1 maps each byte to one character, so binary streams cannot
// break the search.
int PdfPages(const std::string& pdf) {
  const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

TEST(WideRichEdit, PrintsTheTextUnderItsTitleToPdf) {
  test::TTempDir dir;
  TWideRichEdit edit;
  const QString text = QString::fromUtf16(u"Привет\r\nsecond line");
  edit.SetWideText(text);
  // Each call prints under the same title to a new PDF in the temp folder and returns the file's
  // bytes.
  auto print = [&](const std::string& name) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / name));
    edit.Print(printer, QStringLiteral("The title"));
    return test::ReadAll(dir / name);
  };
  const std::string shortPdf = print("short.pdf");
  EXPECT_EQ(shortPdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(PdfPages(shortPdf), 1);
  // The title goes only onto the printed page: the control's text is unchanged and printing leaves
  // no undo step.
  EXPECT_EQ(edit.GetWideText(), text) << "the title is not added to the control";
  EXPECT_FALSE(edit.document()->isUndoAvailable());

  // 300 short lines are more than one page holds.
  edit.SetWideText(QStringLiteral("line\n").repeated(300));
  EXPECT_GT(PdfPages(print("long.pdf")), 1) << "a long text runs onto more pages";
}

}  // namespace
}  // namespace quenby
