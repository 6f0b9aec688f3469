/*
 * Tests the message box and the helpers that raise one. They cover the layout arithmetic on plain
 * numbers, then the built form: its title, icon, plain-text label, wrapping, keys, buttons and
 * copy text. A fixture loads the English language file before each test. It can swap in an
 * answerer that records each box's label text and picks its cancel choice. The entry points, file
 * failures and shell failures are then checked by what they would have shown. Translation uses its
 * own language file. Shell opening uses a fake shell.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "TempDir.h"
#include "TestNames.h"
#include "controls/FileError.h"
#include "controls/MenuTranslation.h"
#include "controls/MessageForm.h"
#include "controls/MessageLayout.h"
#include "controls/ShellOpen.h"
#include "platform/Errors.h"
#include "platform/Shell.h"
#include "settings/GlobStrings.h"
#include "settings/OptionsDialogs.h"

namespace quenby {
namespace {

using test::ByName;

// One layout case: Name becomes the test name through ByName, In goes to LayOutMessage unchanged,
// and Width and Height are the client size it must return.
struct TLayoutCase {
  std::string Name;
  TMessageLayoutInput In;
  int Width, Height;
};

class MessageLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(MessageLayoutTest, PullsTowardsTheGoldenProportionByAtMostAThird) {
  const TMessageLayout l = LayOutMessage(GetParam().In);
  EXPECT_EQ(l.ClientWidth, GetParam().Width);
  EXPECT_EQ(l.ClientHeight, GetParam().Height);
  // The button row is centred: half the width left over beside the row goes to its left.
  EXPECT_EQ(l.ButtonsLeft, (l.ClientWidth - l.ButtonRowWidth) / 2);
}

// Character size 8 x 16: margins 16, spacings 20, buttons 100 x 28.
constexpr TCharSize kChar{8, 16};
// In TwiceTheCaption the client width of 800 is twice the case's last input value, 400; the case
// names state the rule each row covers.
INSTANTIATE_TEST_SUITE_P(
    MessageBox, MessageLayoutTest,
    ::testing::ValuesIn(std::vector<TLayoutCase>{
        {"FarTooWideStays", {kChar, 600, 16, true, 1, 20, 40}, 684, 112},
        {"WideGainsHeight", {kChar, 200, 64, true, 1, 20, 40}, 284, 175},
        {"FarTooTallStays", {kChar, 100, 300, false, 1, 20, 40}, 132, 380},
        {"TallGainsWidth", {kChar, 200, 100, false, 1, 20, 40}, 291, 180},
        {"TwiceTheCaption", {kChar, 50, 16, true, 1, 20, 400}, 800, 112},
        {"ThreeButtonsSetTheWidth", {kChar, 20, 16, true, 3, 20, 10}, 348, 112},
    }),
    ByName());

class MessageBox : public ::testing::Test {
 protected:
  // The captions and button texts the tests expect, such as "Confirm", "OK" and "&Ignore", are the
  // ones this file yields.
  void SetUp() override { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  // The answerer, shell and strings are process-wide; the recorder captures this and the fake
  // shell is a test's local, so leaving either set would hand the next test a dangling pointer.
  void TearDown() override {
    SetMessageBoxAnswerer({});
    SetShell(nullptr);
    SetGlobStrings(nullptr);
  }
  // Answers every box with its cancel choice and records its text.
  void Record() {
    // Each box is answered at once with its cancel result, so entry points that would wait for the
    // user return straight away.
    SetMessageBoxAnswerer([this](const TTntMessageForm& form) {
      Shown.push_back(form.MessageLabel()->text());
      return form.CancelResult();
    });
  }
  // Label texts of the recorded boxes, in the order they were shown.
  QStringList Shown;
};

// The markup and the '&' must show literally, so the label is plain text; the label sits wholly
// inside the form and starts at least an icon's width from the left.
TEST_F(MessageBox, ShortMessageIsAtLeastTwiceItsCaptionAndPlainText) {
  const TTntMessageForm form(QStringLiteral("<b>Re: a & b</b>"), TMsgDlgType::Confirmation,
                             {TMsgDlgBtn::Ok});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Confirm"));
  EXPECT_GE(form.width(), 2 * QFontMetrics(form.font()).horizontalAdvance(form.windowTitle()));
  EXPECT_EQ(form.MessageLabel()->textFormat(), Qt::PlainText);
  EXPECT_NE(form.findChild<QLabel*>(QStringLiteral("Image")), nullptr);
  const QRect label = form.MessageLabel()->geometry();
  EXPECT_TRUE(form.rect().contains(label));
  EXPECT_GE(label.left(), kIconSize);
}

// 400 repeats of "word " make 2000 characters. On a 1920-wide screen the label may be at most 1920
// * 100 / 162 = 1185 wide, plus 1 for rounding. More than three text lines of height shows it
// wrapped, and heightForWidth shows nothing was cut.
TEST_F(MessageBox, LongMessageWrapsAtTheScreenShare) {
  const QString message = QStringLiteral("word ").repeated(400);
  const TTntMessageForm form(message, TMsgDlgType::Error, {TMsgDlgBtn::Ok});
  const int screen = QApplication::primaryScreen()->geometry().width();
  const QRect label = form.MessageLabel()->geometry();
  EXPECT_LE(label.width(), screen * 100 / 162 + 1);
  EXPECT_GT(label.height(), 3 * QFontMetrics(form.font()).height());
  EXPECT_GE(label.height(), form.MessageLabel()->heightForWidth(label.width()));
}

// A custom box takes its title from the application display name and has no image label.
TEST_F(MessageBox, CustomBoxHasTheApplicationTitleAndNoIcon) {
  QApplication::setApplicationDisplayName(QStringLiteral("Quenby Mailer"));
  const TTntMessageForm form(QStringLiteral("x"), TMsgDlgType::Custom, {TMsgDlgBtn::Ok});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Quenby Mailer"));
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Image")), nullptr);
  EXPECT_FALSE(form.HasIcon());
}

// One key or close case; Key 0 closes the form instead of pressing a key, and Focus, when set,
// names the button given focus before it.
struct TAnswerCase {
  std::string Name;
  std::vector<TMsgDlgBtn> Buttons;
  int Key;  // Qt key, or 0 for the close button
  int Expected;
  std::optional<TMsgDlgBtn> Focus = {};  // the button moved to before the key
};

class MessageAnswerTest : public MessageBox, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(MessageAnswerTest, KeysAndCloseAnswer) {
  TTntMessageForm form(QStringLiteral("?"), TMsgDlgType::Confirmation, GetParam().Buttons);
  // Key clicks and focus need a shown form.
  form.show();
  if (GetParam().Focus) form.Button(*GetParam().Focus)->setFocus();
  if (GetParam().Key == 0)
    form.close();
  else
    QTest::keyClick(&form, static_cast<Qt::Key>(GetParam().Key));
  // result() holds the mr value of the chosen answer.
  EXPECT_EQ(form.result(), GetParam().Expected);
}

using enum TMsgDlgBtn;
// Return answers with the first button unless another button has the focus. Escape and close give
// Cancel where there is one, and Escape ignores the focus. Without Cancel, closing gives No for
// Yes/No and OK for a lone OK.
INSTANTIATE_TEST_SUITE_P(
    MessageBox, MessageAnswerTest,
    ::testing::ValuesIn(std::vector<TAnswerCase>{
        {"YesNoCancelEnter", {Yes, No, Cancel}, Qt::Key_Return, mrYes},
        {"YesNoCancelEscape", {Yes, No, Cancel}, Qt::Key_Escape, mrCancel},
        {"YesNoCancelClose", {Yes, No, Cancel}, 0, mrCancel},
        {"YesNoClose", {Yes, No}, 0, mrNo},
        {"OkClose", {Ok}, 0, mrOk},
        {"OkCancelEnter", {Ok, Cancel}, Qt::Key_Return, mrOk},
        {"RetryIgnoreCancelEnter", {Retry, Ignore, Cancel}, Qt::Key_Return, mrRetry},
        {"EnterOnTheFocusedNo", {Yes, No, Cancel}, Qt::Key_Return, mrNo, No},
        {"EnterOnTheFocusedCancel", {Ok, Cancel}, Qt::Key_Enter, mrCancel, Cancel},
        {"EscapeWhateverHasTheFocus", {Yes, No, Cancel}, Qt::Key_Escape, mrCancel, Yes},
    }),
    ByName());

// Button returns nullptr for a button that was not asked for; clicking a present one sets the
// form's result to that button's mr value.
TEST_F(MessageBox, ButtonsCarryTheirResultsAndTexts) {
  TTntMessageForm form(QStringLiteral("?"), TMsgDlgType::Error, {Retry, Ignore, Cancel});
  ASSERT_NE(form.Button(Ignore), nullptr);
  EXPECT_EQ(form.Button(Ignore)->text(), QStringLiteral("&Ignore"));
  EXPECT_EQ(form.Button(Ok), nullptr);
  form.Button(Ignore)->click();
  EXPECT_EQ(form.result(), mrIgnore);
}

// The copy is framed by dashed lines with CR LF ends: title, message, then the captions line, here
// "OK" followed by three spaces.
TEST_F(MessageBox, CtrlCCopiesTheWholeBox) {
  TTntMessageForm form(QStringLiteral("Disk full"), TMsgDlgType::Error, {Ok});
  form.show();
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  const QString dashes = QStringLiteral("---------------------------\r\n");
  EXPECT_EQ(QApplication::clipboard()->text(), dashes + QStringLiteral("Error\r\n") + dashes +
                                                   QStringLiteral("Disk full\r\n") + dashes +
                                                   QStringLiteral("OK   \r\n") + dashes);
}

// With the recorder in place both questions come back as mrCancel. ShowErrorDetail(1, path) shows
// the text for that code, then CR LF, then the path.
TEST_F(MessageBox, EntryPointsGoThroughTheAnswerer) {
  Record();
  EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), mrCancel);
  EXPECT_EQ(AskRetryIgnoreCancel(QStringLiteral("Again?")), mrCancel);
  ShowErrorDetail(1, QStringLiteral("/nfs/new/Inbox.dbx"));
  EXPECT_EQ(Shown.back(), QStringLiteral("The file cannot be opened\r\n/nfs/new/Inbox.dbx"));
}

// fail turns a failure object into a callable that throws it. Each throw makes GuardedFileCall
// return false, and a callable that returns makes it return true. A stream error shows its own
// text and any other exception its what(); the cancellation shows nothing, so only two texts are
// recorded.
TEST_F(MessageBox, EveryFileFailureReachesTheUser) {
  Record();
  const auto fail = [](auto failure) { return [failure] { throw failure; }; };
  EXPECT_FALSE(
      GuardedFileCall("/a/b.ini", fail(EStreamError(TStreamErrorKind::Write, "/a/b.ini"))));
  EXPECT_FALSE(GuardedFileCall("/a/b.ini", fail(std::runtime_error("out of words"))));
  EXPECT_FALSE(GuardedFileCall("/a/b.ini", fail(ECancelled())));
  EXPECT_TRUE(GuardedFileCall("/a/b.ini", [] {}));
  EXPECT_EQ(Shown, (QStringList{QStringLiteral("The file cannot be written\r\n/a/b.ini"),
                                QStringLiteral("out of words\r\n/a/b.ini")}));
  EXPECT_EQ(ExceptionKind(std::make_exception_ptr(EStreamError(TStreamErrorKind::IniFile, "x"))),
            5);
  EXPECT_EQ(ExceptionKind(std::make_exception_ptr(std::bad_alloc())), -1);
}

// A menu or item is matched by its objectName or its "itemName" property. "mFileNew" has no key,
// so it keeps "New" although "mFileNewMesg" begins with it. The key "mMissing" matches nothing and
// is ignored.
TEST_F(MessageBox, MenuEntriesRenameTheFirstItemDepthFirst) {
  test::TTempDir dir;
  test::WriteAll(dir / "l.ini", "[Menu]\nmFile=&Datei\nmFileNewMesg=&Neue Nachricht\nmMissing=x\n");
  LoadLanguage(dir / "l.ini");
  QMenuBar bar;
  QMenu* file = bar.addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("mFile"));
  QAction* newItem = file->addAction(QStringLiteral("New"));
  newItem->setObjectName(QStringLiteral("mFileNew"));
  QAction* message = file->addAction(QStringLiteral("Message"));
  message->setProperty("itemName", QStringLiteral("mFileNewMesg"));
  TranslateMenu(&bar);
  EXPECT_EQ(file->menuAction()->text(), QStringLiteral("&Datei"));
  EXPECT_EQ(newItem->text(), QStringLiteral("New"));
  EXPECT_EQ(message->text(), QStringLiteral("&Neue Nachricht"));
}

// A shell whose default open logs the path and returns Code. It finds no program and cannot open
// with one, so ShellOpen's open-with step always fails.
class TFakeShell : public IShell {
 public:
  int Code = kShellOk;
  std::vector<std::string> Calls;
  bool Trash(const std::string&) override { return false; }
  int OpenDefault(const std::string& path) override {
    Calls.push_back("open " + path);
    return Code;
  }
  std::vector<TProgramChoice> ProgramsFor(const std::string&) override { return {}; }
  int OpenWithProgram(const std::string&, const std::string&) override { return kShellFailure; }
};

// A success shows nothing. "Not found" shows its text and the path. "No association" goes on to
// open-with, finds no program, and shows the association text; the original code is still
// returned.
TEST_F(MessageBox, ShellFailuresAreShownWithTheirText) {
  Record();
  TFakeShell shell;
  SetShell(&shell);
  EXPECT_EQ(ShellOpen("/m/a.eml"), kShellOk);
  EXPECT_TRUE(Shown.isEmpty());
  shell.Code = kShellNotFound;
  EXPECT_EQ(ShellOpen("/m/a.eml"), kShellNotFound);
  shell.Code = kShellNoAssociation;
  EXPECT_EQ(ShellOpen("/m/a.eml"), kShellNoAssociation)
      << "on to open-with, which finds no program";
  EXPECT_EQ(Shown,
            (QStringList{
                QStringLiteral("The file was not found.\r\n/m/a.eml"),
                QStringLiteral("No program is associated with this type of file.\r\n/m/a.eml")}));
}

}  // namespace
}  // namespace quenby
