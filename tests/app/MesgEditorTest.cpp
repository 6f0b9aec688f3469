// The message pane on the offscreen platform: rows and pages per mode,
// the charset list, italics over quote lines, the attachment commands and
// saving.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

#include "FindDialogAnswer.h"
#include "TempDir.h"
#include "app/MesgEditor.h"
#include "app/StoreDialogs.h"
#include "controls/FindRichEdit.h"
#include "controls/GlobDataModule.h"
#include "controls/OrderList.h"
#include "settings/GlobStrings.h"
#include "text/MesgUtils.h"

namespace quenby::test {
namespace {

// Answers the file dialogs with fixed paths.
struct TFixedDialogs : IStoreDialogs {
  // OpenFile returns Open and SaveFile returns Save, as each test sets them; Proposed keeps the
  // initial name the editor suggested to the last SaveFile call, so a test can check where the
  // editor meant to save.
  QString Open, Save;
  QString Proposed;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
    return Open;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString& initial,
                   const QString&) override {
    // Recorded before returning, so AttachmentCommandsStayInRange can compare the suggested name
    // with the documents folder.
    Proposed = initial;
    return Save;
  }
};

// A received multipart message. Its text part has a doubled blank line, a quote line and a line
// with '>' inside it. It is followed by a base64 PNG part whose name carries parent-folder parts.
// The subject and the first body line are the same non-ASCII bytes, so one charset choice
// redecodes both.
const std::string kReceived =
    "From: Ann <ann@example.com>\r\nTo: Bob <bob@example.com>, c@example.com\r\n"
    "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"
    "Content-Type: multipart/mixed; boundary=b; charset=windows-1251\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n\r\n\r\n> quoted\r\nx > "
    "y\r\n"
    "--b\r\nContent-Type: image/png; name=\"../../x.png\"\r\nContent-Transfer-Encoding: "
    "base64\r\n\r\nAAEC\r\n--b--\r\n";

// The list actions the Attach page's buttons run, as the program's data
// module holds them.
struct TListActions {
  // Each action MakeOrderListActions builds is registered with the module, so the Attach page's
  // buttons find them when the editor is constructed.
  TListActions() {
    for (TOrderListAction* action : MakeOrderListActions(&Module)) Module.AddAction(action);
  }
  TGlobDataModule Module;
};

class MesgEditorTest : public ::testing::Test {
 protected:
  // Shown after Init because isVisible is false for any widget whose window is not shown, and the
  // row checks depend on it.
  void SetUp() override {
    Editor.Init();
    Editor.show();
  }
  // The parsed message and the raw text both go to the editor; saving a received message writes
  // those raw bytes back unchanged.
  void Load(const std::string& text) {
    TMimeMessage message;
    message.Parse(text, false);
    Editor.LoadMesg(message, text, false);
  }
  QLineEdit* Edit(const char* name) {
    return Editor.findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  // One entry per text block in document order, so each blank line shows up as an empty string.
  QStringList BodyLines() {
    QStringList lines;
    for (QTextBlock b = Editor.Body()->document()->begin(); b.isValid(); b = b.next())
      lines << b.text();
    return lines;
  }
  // Only the block's first fragment is read, so a line counts as italic when its start is.
  bool Italic(int line) {
    const QTextBlock block = Editor.Body()->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().fontItalic();
  }

  TListActions Actions;  // before the editor, whose buttons look them up
  TTempDir Dir;
  TFixedDialogs Dialogs;
  // Built last because members are constructed in declaration order; it has no parent widget and
  // gets its file dialogs from Dialogs.
  TMesgEditor Editor{nullptr, &Dialogs};
};

TEST_F(MesgEditorTest, ReceivedMessageShowsItsRowsReadOnly) {
  Load(kReceived);
  EXPECT_TRUE(Editor.ReadOnly());
  for (const char* name : {"FromRealName", "FromEmail", "ToRealName", "ToEmail", "Date"})
    EXPECT_TRUE(Edit(name)->isVisible()) << name;
  for (const char* name : {"To", "CC", "BC"}) EXPECT_FALSE(Edit(name)->isVisible()) << name;
  EXPECT_TRUE(Edit("Subject")->isReadOnly());
  EXPECT_EQ(Edit("FromRealName")->text(), QStringLiteral("Ann"));
  EXPECT_EQ(Edit("ToEmail")->text(), QStringLiteral("bob@example.com"));
  // AddTo holds the whole To header as received, while ToRealName and ToEmail show only the first
  // address.
  EXPECT_EQ(Edit("AddTo")->text(), QStringLiteral("Bob <bob@example.com>, c@example.com"));
  // Tab 1 is the Attach page, enabled here because the message has an attachment.
  EXPECT_TRUE(Editor.Pages()->isTabEnabled(1));
  EXPECT_EQ(Editor.AttachmentList()->count(), 1);
  // The part's name "../../x.png" is listed without its folder parts.
  EXPECT_EQ(Editor.AttachmentList()->item(0)->text(), QStringLiteral("x.png"));
  // Double returns gone, '> quoted' in italics, 'x > y' not.
  EXPECT_EQ(BodyLines().size(), 4);
  // The four blocks are the text line, one empty line, '> quoted' and 'x > y', so blocks 2 and 3
  // are the quote and the non-quote.
  EXPECT_TRUE(Italic(2));
  EXPECT_FALSE(Italic(3));

  // A second load replaces the first: with no attachment the Attach tab is disabled, and with no
  // To header ToRealName is cleared.
  Load("Subject: s\r\n\r\nbody\r\n");
  EXPECT_FALSE(Editor.Pages()->isTabEnabled(1)) << "nothing attached";
  EXPECT_TRUE(Edit("ToRealName")->text().isEmpty());
}

TEST_F(MesgEditorTest, ChoosingKoi8rRedecodesEveryField) {
  Load(kReceived);
  const int koi8r = Editor.CharsetList()->findText(QStringLiteral("KOI8-R"));
  // The assertion pins KOI8-R at index 23 of the charset list, so a change in the list's order
  // shows up here first.
  ASSERT_EQ(koi8r, 23);
  Editor.CharsetList()->setCurrentIndex(koi8r);
  // QComboBox emits activated only on user interaction, not from setCurrentIndex, so the test
  // emits it to run the editor's handler.
  emit Editor.CharsetList()->activated(koi8r);
  const QString privet = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
  // The subject and the first body line are both decoded again from the stored raw bytes under the
  // chosen charset.
  EXPECT_EQ(Edit("Subject")->text(), privet);
  EXPECT_EQ(BodyLines().front(), privet);

  // In an editable message the choice only sets the charset for saving.
  Editor.NewMesg();
  // For a new message the choice leaves the typed body as it is.
  Editor.Body()->setPlainText(QStringLiteral("text"));
  emit Editor.CharsetList()->activated(koi8r);
  EXPECT_EQ(BodyLines(), QStringList{QStringLiteral("text")});
}

TEST_F(MesgEditorTest, AnEditedMessageSavesAndReopensEditable) {
  Editor.NewMesg();
  EXPECT_FALSE(Editor.ReadOnly());
  EXPECT_TRUE(Edit("CC")->isVisible());
  EXPECT_TRUE(Editor.Pages()->isTabEnabled(1));
  // Only CC is filled, so the reload shows that CC survives saving on its own.
  Edit("CC")->setText(QStringLiteral("cc@example.com"));  // CC only
  // AddCC follows CC as it is edited.
  EXPECT_EQ(Edit("AddCC")->text(), QStringLiteral("cc@example.com")) << "the mirror follows";
  Edit("Subject")->setText(QStringLiteral("plan"));
  // Two empty lines between the words; the reopened editable message keeps both, unlike the
  // received message earlier, which showed one.
  Editor.Body()->setPlainText(QStringLiteral("one\n\n\ntwo"));
  // The explicit length 2 keeps the zero byte; it is not taken as the end of the string.
  WriteAll(Dir / "data.bin", std::string("\0\1", 2));
  // OpenFile will return this path, so AddAttachment attaches data.bin without a real dialog.
  Dialogs.Open = QString::fromStdString(Dir / "data.bin");
  Editor.AddAttachment();
  EXPECT_TRUE(Editor.IsModified());
  Editor.SaveAsEml(Dir / "new.eml");
  // Saving to a file clears the modified flag.
  EXPECT_FALSE(Editor.IsModified());

  TMimeMessage saved;
  saved.LoadFromFile(Dir / "new.eml", false);
  // A file written by SaveAsEml reopens editable, with its subject, CC, body lines and attachment
  // intact.
  Editor.LoadMesg(saved, ReadAll(Dir / "new.eml"), false);
  EXPECT_FALSE(Editor.ReadOnly());
  EXPECT_EQ(Edit("Subject")->text(), QStringLiteral("plan"));
  EXPECT_EQ(Edit("CC")->text(), QStringLiteral("cc@example.com"));
  EXPECT_EQ(BodyLines(), (QStringList{QStringLiteral("one"), {}, {}, QStringLiteral("two")}));
  ASSERT_EQ(Editor.AttachmentList()->count(), 1);
  EXPECT_EQ(Editor.AttachmentList()->item(0)->text(), QStringLiteral("data.bin"));
}

TEST_F(MesgEditorTest, SavingAReceivedMessageWritesItsBytes) {
  Load(kReceived);
  // The received bytes are written byte for byte; the comparison is against kReceived itself.
  Editor.SaveAsEml(Dir / "copy.eml");
  EXPECT_EQ(ReadAll(Dir / "copy.eml"), kReceived);
  Editor.SaveAsText(Dir / "copy.txt");
  EXPECT_EQ(ReadAll(Dir / "copy.txt").substr(0, 33), "From: Ann <ann@example.com>\r\nTo: ");
}

TEST_F(MesgEditorTest, AttachmentCommandsStayInRange) {
  Load(kReceived);
  Dialogs.Save = QString::fromStdString(Dir / "saved.png");
  Editor.SaveAttachment(0);
  // Proposed name: the default save folder plus the base name only.
  EXPECT_EQ(Dialogs.Proposed, DefaultSaveFolder() + QStringLiteral("/x.png"))
      << "in the documents folder, without any folder part of the message's name";
  // The base64 text "AAEC" decodes to the three bytes 0, 1, 2.
  EXPECT_EQ(ReadAll(Dir / "saved.png"), std::string("\0\1\2", 3));
  // Index 5 is past the single attachment; the call must do nothing, and deleting from a received
  // message is refused too.
  Editor.SaveAttachment(5);
  Editor.DeleteAttachment(0);
  EXPECT_EQ(Editor.AttachmentList()->count(), 1) << "a received message keeps its parts";

  // Part 0 is the text: deleting attachment 0 removes the attachment.
  TMimeMessage message;
  message.Parse(kReceived, false);
  // With Unsent set the loaded message becomes editable, so deletion is allowed below.
  message.Headers().Set("Unsent", "1");
  // An empty raw text: the editor works from the parsed message alone.
  Editor.LoadMesg(message, {}, false);
  // -1 and 1 are both out of range for the one attachment and delete nothing; 0 then removes the
  // PNG.
  Editor.DeleteAttachment(-1);
  Editor.DeleteAttachment(1);
  Editor.DeleteAttachment(0);
  EXPECT_EQ(Editor.AttachmentList()->count(), 0);
  // The text part remains, since attachment indices skip the message's text part.
  EXPECT_EQ(Editor.Mesg().TextPartCount(), 1u);
}

TEST_F(MesgEditorTest, AttachmentsGoThroughTheListActions) {
  // The Attach page is made current first so its buttons are visible and take clicks.
  Editor.Pages()->setCurrentIndex(1);
  const auto button = [this](const char* name) {
    return Editor.findChild<QPushButton*>(QString::fromLatin1(name));
  };
  QPushButton* save = button("AListBoxSave");
  QPushButton* add = button("AListBoxAdd");
  QPushButton* del = button("AListBoxDel");
  ASSERT_TRUE(save && add && del);
  // The save button shows its own caption, not the generic "Save as".
  EXPECT_NE(save->text(), QObject::tr("Save as")) << "the pane's own caption";
  TOrderListBox& list = *Editor.AttachmentList();

  Load(kReceived);
  EXPECT_TRUE(save->isEnabled());
  // Add and delete are disabled because a received message cannot change.
  EXPECT_FALSE(add->isEnabled()) << "a received message cannot change";
  EXPECT_FALSE(del->isEnabled());
  Dialogs.Save = QString::fromStdString(Dir / "saved.png");
  // The click runs the list action, which asks Dialogs for a path and writes the decoded bytes
  // there.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(ReadAll(Dir / "saved.png"), std::string("\0\1\2", 3));
  list.setFocus();
  // The Delete key goes through the same refused action, so the count stays 1.
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.count(), 1);

  Editor.NewMesg();
  EXPECT_TRUE(add->isEnabled());
  EXPECT_FALSE(del->isEnabled()) << "nothing to delete";
  WriteAll(Dir / "a.txt", "a");
  WriteAll(Dir / "b.bin", "bb");
  for (const char* name : {"a.txt", "b.bin"}) {
    Dialogs.Open = QString::fromStdString(Dir / name);
    QTest::mouseClick(add, Qt::LeftButton);
  }
  ASSERT_EQ(list.count(), 2);
  // Each add selects the new item, so after two adds row 1 is current.
  EXPECT_EQ(list.Selected(), 1) << "the added one";
  EXPECT_TRUE(del->isEnabled());
  // Row 0 is selected so that Del removes a.txt, leaving b.bin.
  list.setCurrentRow(0);
  QTest::mouseClick(del, Qt::LeftButton);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("b.bin"));
  list.setFocus();
  // The Delete key removes the last item, after which Del has nothing to act on and disables.
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(del->isEnabled());
}

TEST_F(MesgEditorTest, ALongBodyIsWhollySavedAndSearched) {
  std::string message = "Subject: long\r\nContent-Type: text/plain\r\n\r\n";
  for (int i = 0; i < 10000; ++i) message += "> line " + std::to_string(i) + " of the body\r\n";
  Load(message);
  Editor.SaveAsText(Dir / "long.txt");
  const std::string text = ReadAll(Dir / "long.txt");
  // The last of the 10000 lines reaches the text file, so the whole body is saved.
  EXPECT_NE(text.find("> line 9999 of the body\r\n"), std::string::npos) << "the last line";
  Load(message);
  // FindString selects the first match in the body; the selection is exactly the searched text.
  Editor.Body()->FindString(QStringLiteral("line 9999"));
  EXPECT_EQ(Editor.Body()->textCursor().selectedText(), QStringLiteral("line 9999"));
}

TEST_F(MesgEditorTest, FindNextBeforeAnySearchAsksForTheText) {
  // SetGlobStrings(nullptr) at the end undoes this load for later tests.
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");  // the find dialog's texts
  Load(kReceived);
  int asked = 0;
  // Stands in for the user: it sets the search text and returns true as if OK was pressed, and
  // asked counts how often the dialog came up.
  AnswerFindDialog([&](QString& text, TFindOptions&) {
    ++asked;
    text = QStringLiteral("quoted");
    return true;
  });
  // With no earlier search, FindNext shows the find dialog once and then searches for its answer.
  Editor.Body()->FindNext();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Editor.Body()->textCursor().selectedText(), QStringLiteral("quoted"));
  // Cleared because the answerer captures the local asked by reference, and later dialogs must not
  // reach it.
  SetDialogAnswerer({});
  SetGlobStrings(nullptr);
}

}  // namespace
}  // namespace quenby::test
