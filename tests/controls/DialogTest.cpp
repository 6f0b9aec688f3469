// Dialogs built with TDialog and the bound controls, on the offscreen
// platform, with metrics read from a real font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <climits>
#include <functional>

#include "TestNames.h"
#include "controls/AboutBox.h"
#include "controls/Dialog.h"
#include "controls/FindDialog.h"
#include "platform/Registry.h"
#include "platform/Version.h"
#include "settings/GlobStrings.h"
#include "settings/History.h"
#include "settings/Persistent.h"

namespace quenby {
namespace {

using namespace Qt::Literals::StringLiterals;

using test::ByName;

// A small options object with one property of each kind the builder binds.
class TProbe : public TPersistent {
 public:
  // The underlying type is std::uint8_t, so AddRadioFilled-style byte variables and this property
  // share a size; the enumeration names below are listed in the same order as the values Round=0,
  // Square=1, Star=2.
  enum TShape : std::uint8_t { Round, Square, Star };
  static const TOrdinalType& ShapeType() {
    static const TOrdinalType type = TOrdinalType::Enumeration({"Round", "Square", "Star"});
    return type;
  }
  static const TClassInfo& StaticInfo() {
    // The function-local static builds the class description once, binding each property name to a
    // member of the kind the dialog builder checks: Boolean, Integer and Enum.
    static const TClassInfo info = TClassBuilder<TProbe>("TProbe", nullptr)
                                       .Boolean("Wrap", &TProbe::Wrap)
                                       .Integer("Volume", &TProbe::Volume)
                                       .Enum("Shape", ShapeType(), &TProbe::Shape)
                                       .Build();
    return info;
  }
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }

  // These defaults (false, 30, Square) are what the tests expect to find again whenever a dialog
  // or control must not write back.
  bool Wrap = false;
  std::int32_t Volume = 30;
  TShape Shape = Square;
};

class DialogTest : public ::testing::Test {
 protected:
  // The English language file supplies captions and the radio item texts that property-bound
  // radios read by section and entry number.
  void SetUp() override {
    LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
    // Every beep from a bound control raises Beeps, so tests can count rejected keys and pastes.
    SetBoundControlsBeep([this] { ++Beeps; });
  }
  void TearDown() override {
    // These are process-wide hooks; clearing them stops the next test from seeing this test's
    // answerer, or a beep callback that still points at this destroyed fixture.
    SetDialogAnswerer({});
    SetBoundControlsBeep({});
    SetGlobStrings(nullptr);
  }
  // Runs the dialog, letting act play the user on it while it is shown.
  static bool Run(std::unique_ptr<TDialog> dialog, const std::function<void(TDialog&)>& act) {
    // The answerer holds act by reference, so it is only valid while this Run call is in progress;
    // each Run replaces it, and TearDown clears it.
    SetDialogAnswerer([&](TDialog& d) {
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      act(d);
    });
    // Execute consumes the dialog, and its result is true only when the dialog was accepted and
    // wrote back.
    return TDialog::Execute(std::move(dialog));
  }
  int Beeps = 0;
};

QFont FontOfPixels(int pixels) {
  // DejaVu Sans at a fixed pixel size gives metrics from a real font, so the layout numbers vary
  // with the parameter instead of with a platform default.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  return font;
}

struct TGeometryCase {
  std::string Name;
  int Pixels;
  int CaptionRepeat;  // the caption is this many times "Options "
};

class DialogGeometry : public DialogTest, public ::testing::WithParamInterface<TGeometryCase> {};

TEST_P(DialogGeometry, FitsTheFontTheCaptionAndTheScreen) {
  const auto& c = GetParam();
  QWidget owner;
  owner.setFont(FontOfPixels(c.Pixels));
  const TCharSize ch = AverageCharSize(QFontMetrics(owner.font()));
  // Repeating and trimming drops the final space, so 40 repeats give 40 × 8 − 1 = 319 characters,
  // enough to make the caption wider than the screen.
  const QString caption = QStringLiteral("Options ").repeated(c.CaptionRepeat).trimmed();
  const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();

  bool flag = false;
  std::u16string text = u"x";
  // The dialog takes its font from owner, which is why the metrics below must match
  // AverageCharSize of owner's font.
  auto dialog = std::make_unique<TDialog>(caption, u"", &owner);
  const TLayoutMetrics m = dialog->Metrics();
  EXPECT_EQ(m.W, ch.Width);
  EXPECT_EQ(m.H, ch.Height);
  // The row pitch R is the character height plus 8 pixels, so an 11-pixel font whose height is,
  // say, 13 gives R = 21.
  EXPECT_EQ(m.R, ch.Height + 8);
  dialog->AddCheckVar(flag, -1);
  auto* edit = dialog->AddEdit(text, QStringLiteral("Name:"));
  QRect client, ok, cancel, editRect;
  Run(std::move(dialog), [&](TDialog& d) {
    client = d.rect();
    ok = d.OkButton()->geometry();
    cancel = d.CancelButton()->geometry();
    editRect = edit->geometry();
  });
  const int captionWidth = QFontMetrics(owner.font()).horizontalAdvance(caption);
  EXPECT_LE(client.width(), screen);
  // The dialog widens to fit its caption plus three character widths, but never past the screen;
  // the min() covers the caption-wider-than-screen cases.
  EXPECT_GE(client.width(), std::min(captionWidth + 3 * m.W, screen));
  EXPECT_TRUE(client.contains(ok) && client.contains(cancel));
  EXPECT_LT(ok.right(), cancel.left());
  EXPECT_EQ(ok.size(), cancel.size());
  // The exact button size, 50 × W / 4 by 14 × H / 8, is only checked when the height stays at most
  // 28 and the caption did not force widening. For H = 16, 14 × 16 / 8 = 28 is just inside that
  // limit.
  if (MulDiv(14, m.H, 8) <= 28 && c.CaptionRepeat < 10) {
    EXPECT_EQ(ok.size(), QSize(MulDiv(50, m.W, 4), MulDiv(14, m.H, 8)));
  }
  EXPECT_GT(ok.top(), editRect.bottom());
  // The edit followed every widening: it still ends W before the edge.
  EXPECT_EQ(editRect.x() + editRect.width(), client.width() - m.W);
}

INSTANTIATE_TEST_SUITE_P(Builder, DialogGeometry,
                         ::testing::ValuesIn(std::vector<TGeometryCase>{
                             {"SmallFont", 11, 1},
                             {"LargeFont", 30, 1},
                             {"CaptionWiderThanTheScreen", 11, 40},
                             {"LargeFontLongCaption", 30, 12},
                         }),
                         ByName());

TEST_F(DialogTest, OnlyOkWritesBack) {
  struct TAction {
    const char* Name;
    std::function<void(TDialog&, QWidget* edit)> Act;
    bool Written;
  };
  // Only the two accepting paths, the OK button and Enter in an edit, write the four bound values
  // back; Cancel, Escape and closing leave them at their starting values.
  const TAction actions[] = {
      {"OkButton", [](TDialog& d, QWidget*) { d.OkButton()->click(); }, true},
      {"EnterInTheEdit", [](TDialog&, QWidget* e) { QTest::keyClick(e, Qt::Key_Return); }, true},
      {"CancelButton", [](TDialog& d, QWidget*) { d.CancelButton()->click(); }, false},
      {"Escape", [](TDialog&, QWidget* e) { QTest::keyClick(e, Qt::Key_Escape); }, false},
      {"Closing", [](TDialog& d, QWidget*) { d.close(); }, false},
  };
  for (const TAction& a : actions) {
    std::u16string text = u"old";
    bool flag = false;
    std::uint8_t choice = 0;
    TProbe probe;
    auto dialog = std::make_unique<TDialog>(QStringLiteral("Test"));
    auto* edit = dialog->AddEdit(text, QStringLiteral("Text:"));
    auto* check = dialog->AddCheckVar(flag, -1);
    auto* prop = dialog->AddCheck(probe, "Wrap");
    // The filler adds two items, so index 1 is the last valid choice and the starting 0 shows
    // whether anything was written.
    auto* radio = dialog->AddRadioFilled(
        choice, [](QStringList& l) { l << u"a"_s << u"b"_s; }, -1);
    const bool result = Run(std::move(dialog), [&](TDialog& d) {
      edit->setText(QStringLiteral("new"));
      check->setChecked(true);
      prop->setChecked(true);
      radio->SetItemIndex(1);
      a.Act(d, edit);
    });
    EXPECT_EQ(result, a.Written) << a.Name;
    EXPECT_EQ(text, a.Written ? u"new" : u"old") << a.Name;
    EXPECT_EQ(flag, a.Written) << a.Name;
    EXPECT_EQ(probe.Wrap, a.Written) << a.Name;
    EXPECT_EQ(choice, a.Written ? 1 : 0) << a.Name;
  }
}

TEST_F(DialogTest, RefusalOnTheSecondPageShowsThatPageAndWritesNothing) {
  std::u16string first = u"one", second = u"two";
  auto dialog = std::make_unique<TDialog>(QStringLiteral("Pages"));
  auto* tabs = dialog->AddControl<QTabWidget>();
  // The tabs are made ten rows tall, and the cursor is moved one character height below them;
  // afterTabs records where the buttons should start.
  tabs->resize(tabs->width(), 10 * dialog->Metrics().R);
  dialog->MoveCursorTo(tabs->y() + tabs->height() + dialog->Metrics().H);
  const int afterTabs = dialog->CursorY();
  auto* page1 = new QWidget;
  auto* page2 = new QWidget;
  tabs->addTab(page1, QStringLiteral("One"));
  tabs->addTab(page2, QStringLiteral("Two"));
  // SetHost redirects the following Add calls into the page. Each page restarts its own cursor at
  // H from the page's top.
  dialog->SetHost(page1);
  dialog->SetCursorY(dialog->Metrics().H);
  auto* edit1 = dialog->AddEdit(first, QStringLiteral("First:"));
  dialog->SetHost(page2);
  dialog->SetCursorY(dialog->Metrics().H);
  auto* edit2 = dialog->AddEdit(second, QStringLiteral("Second:"));
  // Validator refuses texts of five or more characters, so "too long" (8) fails and "ok" (2)
  // passes.
  edit2->Validator = [](const QString& t) { return t.size() < 5; };
  // Restoring the dialog as host and the cursor to afterTabs places the OK and Cancel buttons
  // below the tab widget instead of on page two.
  dialog->SetHost(nullptr);
  dialog->SetCursorY(afterTabs);

  bool stayedOpen = false, focused = false;
  int page = -1;
  const bool result = Run(std::move(dialog), [&](TDialog& d) {
    edit1->setText(QStringLiteral("changed"));
    edit2->setText(QStringLiteral("too long"));
    d.OkButton()->click();
    // A refused OK keeps the dialog shown with the Rejected result, switches to the refusing page
    // and focuses its edit.
    stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
    page = tabs->currentIndex();
    focused = QApplication::focusWidget() == edit2;
    edit2->setText(QStringLiteral("ok"));
    d.OkButton()->click();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(page, 1);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(result);
  // The first page's value is written only by the second, successful OK, together with the second
  // page's value.
  EXPECT_EQ(first, u"changed");
  EXPECT_EQ(second, u"ok");
}

TEST_F(DialogTest, PropertyOfTheWrongTypeFreesTheHalfBuiltDialog) {
  TProbe probe;
  // QPointer becomes null when the dialog is deleted, here by the unique_ptr as the exception
  // leaves the try block.
  QPointer<TDialog> alive;
  try {
    auto dialog = std::make_unique<TDialog>(QStringLiteral("Wrong"));
    alive = dialog.get();
    // Volume is an Integer property, so binding a check box to it throws before the dialog is ever
    // shown.
    dialog->AddCheck(probe, "Volume");
    FAIL() << "bound a check box to an integer";
  } catch (const EPropertyTypeError& e) {
    EXPECT_EQ(e.TypeName(), "Integer");
    EXPECT_STREQ(e.what(), "Invalid property type: Integer");
  }
  EXPECT_TRUE(alive.isNull());

  TVarRadio radio;
  // A radio needs an enumeration property, not a Boolean, and a track bar needs an integer
  // property, not an enumeration; both bindings throw EPropertyTypeError.
  EXPECT_THROW(radio.BindProperty(probe, "Wrap", u"EditDlg", 7), EPropertyTypeError);
  TVarTrackBar bar;
  EXPECT_THROW(bar.BindProperty(probe, "Shape"), EPropertyTypeError);
}

TEST_F(DialogTest, DisabledControlsLeaveTheirPropertiesButStoreVariables) {
  TProbe probe;
  std::uint8_t shape = 2;
  TVarRadio byProperty, byVariable;
  // The item texts come from the EditDlg section of the language file, starting at entry 6, and
  // not from the enumeration names; the third one reads "Down".
  byProperty.BindProperty(probe, "shape", u"EditDlg", 6);  // entries 6-8; any case of the name
  byVariable.BindFilled(&shape, [](QStringList& l) { l << u"a"_s << u"b"_s << u"c"_s; });
  EXPECT_EQ(byProperty.ItemIndex(), TProbe::Square);
  EXPECT_EQ(byProperty.Items().at(2), QStringLiteral("Down"));
  TVarTrackBar bar;
  bar.BindProperty(probe, "Volume");
  // The track bar starts at its bound value, 30, within the range 0 to 100.
  bar.SetTrackRange(bar.value(), 0, 100);
  for (QWidget* w : std::initializer_list<QWidget*>{&byProperty, &byVariable, &bar})
    w->setEnabled(false);
  byProperty.SetItemIndex(0);
  byVariable.SetItemIndex(0);
  bar.setValue(80);
  // While disabled, property-bound controls keep the object's value (Square, 30), but the
  // variable-bound radio still stores its index 0.
  byProperty.WriteBack();
  byVariable.WriteBack();
  bar.WriteBack();
  EXPECT_EQ(probe.Shape, TProbe::Square);
  EXPECT_EQ(probe.Volume, 30);
  EXPECT_EQ(shape, 0);
}

TEST_F(DialogTest, RadioWithNothingSelectedWritesNothing) {
  TProbe probe;
  // With two items, 7 matches no index, so the radio starts with ItemIndex −1.
  std::uint8_t value = 7;  // out of the items: nothing is selected
  TVarRadio byVariable, byProperty;
  byVariable.BindFilled(&value, [](QStringList& l) { l << u"a"_s << u"b"_s; });
  byProperty.BindProperty(probe, "Shape", u"EditDlg", 6);
  // Setting −1 clears the selection, and WriteBack then writes nothing, leaving Square in place.
  byProperty.SetItemIndex(-1);
  ASSERT_EQ(byVariable.ItemIndex(), -1);
  ASSERT_EQ(byProperty.ItemIndex(), -1);
  byVariable.WriteBack();
  byProperty.WriteBack();
  EXPECT_EQ(value, 7);
  EXPECT_EQ(probe.Shape, TProbe::Square);
}

TEST_F(DialogTest, TabEntersARadioGroupAtItsSelectedItem) {
  std::uint8_t value = 0;
  std::u16string text;
  auto dialog = std::make_unique<TDialog>(u"Tabs"_s);
  auto* edit = dialog->AddEdit(text, {});
  auto* radio = dialog->AddRadioFilled(
      value, [](QStringList& l) { l << u"a"_s << u"b"_s << u"c"_s; }, -1);
  // Selecting the last button checks that focus goes to the selected item, not to the first one.
  radio->SetItemIndex(2);
  bool enteredAtSelected = false, upSelectsPrevious = false;
  Run(std::move(dialog), [&](TDialog& d) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    enteredAtSelected = QApplication::focusWidget() == radio->Button(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Up moves focus to the previous button and also selects it, so ItemIndex changes along with
    // the focus.
    upSelectsPrevious = QApplication::focusWidget() == radio->Button(1) && radio->ItemIndex() == 1;
    d.reject();
  });
  EXPECT_TRUE(enteredAtSelected);
  EXPECT_TRUE(upSelectsPrevious);
}

TEST_F(DialogTest, IntEditKeepsToItsRange) {
  std::int32_t value = 95;
  TIntEdit edit;
  // The range is 1 to 100, so no negative value can be typed, which is why the minus key is
  // dropped without a beep.
  edit.Bind(&value, 1, 100);
  edit.show();
  edit.setCursorPosition(0);
  // PageUp from 95 jumps to the top of the range, 100; Down then steps by one to 99.
  QTest::keyClick(&edit, Qt::Key_PageUp);
  EXPECT_EQ(edit.text(), u"100"_s);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.text(), u"99"_s);
  edit.setCursorPosition(0);
  QTest::keyClick(&edit, Qt::Key_Minus);  // dropped without a beep: no negatives here
  EXPECT_EQ(edit.text(), u"99"_s);
  EXPECT_EQ(Beeps, 0);
  // A letter is refused with a beep, unlike the minus key.
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(edit.text(), u"99"_s);
  EXPECT_EQ(Beeps, 1);
  // Each clip is refused as a whole: "12a" holds a letter, "007" has leading zeros and "-5" is
  // negative. Each refusal beeps, taking Beeps from 1 to 4.
  for (const char* clip : {"12a", "007", "-5"}) {
    QApplication::clipboard()->setText(QString::fromLatin1(clip));
    edit.Paste();
    EXPECT_EQ(edit.text(), u"99"_s) << clip;
  }
  EXPECT_EQ(Beeps, 4);
  // setText bypasses the key filter, and WriteBack then clamps 500 to the top of the range, 100.
  edit.setText(QStringLiteral("500"));  // typed past the range
  edit.WriteBack();
  EXPECT_EQ(value, 100);

  std::int32_t big = INT_MAX;
  TIntEdit unbounded;
  unbounded.Bind(&big);
  // At INT_MAX, stepping up stays at INT_MAX instead of wrapping around.
  QTest::keyClick(&unbounded, Qt::Key_PageUp);
  QTest::keyClick(&unbounded, Qt::Key_Up);
  EXPECT_EQ(unbounded.Value(), INT_MAX);
  unbounded.SetValue(-5);  // no range: no clamp to 0
  EXPECT_EQ(unbounded.Value(), -5);
}

TEST_F(DialogTest, AutoFinishProposesAndNeverEatsTheUsersSelection) {
  TAutoFinishEdit edit;
  edit.Completions = {QStringLiteral("Anna"), QStringLiteral("anton")};
  edit.show();
  // Typing "an" matches "Anna" without regard to case; the typed part stays, the rest is appended
  // as "na" and selected so the next key can replace it.
  QTest::keyClicks(&edit, QStringLiteral("an"));
  EXPECT_EQ(edit.text(), u"anna"_s);
  EXPECT_EQ(edit.selectedText(), u"na"_s);
  // Backspace removes only the proposed, selected part and leaves the typed "an".
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), u"an"_s);
  // Selecting typed text with Shift+arrows keeps it.
  QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(edit.text(), u"an"_s);
  EXPECT_EQ(edit.selectedText(), u"an"_s);

  // With the cursor placed after "x, ", completion works only on the text typed after the
  // separator.
  edit.setText(QStringLiteral("x, "));
  edit.end(false);
  QTest::keyClicks(&edit, QStringLiteral("an"));
  EXPECT_EQ(edit.text(), u"x, anna"_s);
  EXPECT_EQ(edit.selectedText(), u"na"_s);
  // Tab accepts the proposal: the selection goes away and the cursor moves to the end, 7 = length
  // of "x, anna".
  QTest::keyClick(&edit, Qt::Key_Tab);
  EXPECT_EQ(edit.text(), u"x, anna"_s);
  EXPECT_FALSE(edit.hasSelectedText());
  EXPECT_EQ(edit.cursorPosition(), 7);
}

TEST_F(DialogTest, MirroredEditsFollowEachOtherOnce) {
  TVarEdit a, b;
  LinkMirror(&a, &b);
  int changes = 0;
  QObject::connect(&b, &QLineEdit::textChanged, [&] { ++changes; });
  a.show();
  QTest::keyClicks(&a, QStringLiteral("hi"));
  EXPECT_EQ(b.text(), u"hi"_s);
  // b changes once per typed character and is not echoed back into a; the two edits do not loop on
  // each other's change.
  EXPECT_EQ(changes, 2);
  b.setText(QStringLiteral("back"));
  EXPECT_EQ(a.text(), u"back"_s);
}

TEST_F(DialogTest, ComboStoresTextListAndHistoryWithoutDuplicates) {
  TMemoryRegistry registry;
  // The history lives in an in-memory registry, so the test writes no real settings.
  THistory history(registry, "software\\Test");
  history.SetListName("Find");
  history.Add("older");
  std::u16string text = u"first";
  QStringList list{QStringLiteral("first")};
  TVarCombo combo;
  combo.Bind(&text, &list);
  EXPECT_EQ(combo.currentText(), u"first"_s);
  // Writing back a text already in the list adds no second copy of it.
  combo.WriteBack();
  EXPECT_EQ(list, QStringList{QStringLiteral("first")});

  TVarCombo withHistory;
  withHistory.BindHistory(&text, &history, "Find");
  EXPECT_EQ(withHistory.itemText(0), u"older"_s);
  withHistory.setEditText(QStringLiteral("newer"));
  withHistory.WriteBack();
  EXPECT_EQ(text, u"newer");
  // A new entry goes in at index 0 and pushes the older one to index 1.
  EXPECT_EQ(history.Get(0), "newer");
  EXPECT_EQ(history.Get(1), "older");
}

TEST_F(DialogTest, AboutBoxShowsNameVersionAndTextAndClosesWithOk) {
  QStringList texts;
  QRect client;
  bool labelsInside = true;
  int buttons = 0;
  QString title;
  // The about box is built by MakeAboutBox rather than Run, so the answerer is set directly here.
  SetDialogAnswerer([&](TDialog& d) {
    d.show();
    title = d.windowTitle();
    client = d.rect();
    for (const QLabel* l : d.findChildren<QLabel*>()) {
      texts << l->text();
      labelsInside = labelsInside && client.contains(l->geometry());
    }
    // An about box has a single push button, so Escape acts as OK on it.
    buttons = static_cast<int>(d.findChildren<QPushButton*>().size());
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_TRUE(TDialog::ShowModalAndFree(MakeAboutBox(nullptr)));  // Escape is OK here
  EXPECT_EQ(title, u"About Quenby Mailer"_s);
  EXPECT_TRUE(texts.contains(u"Quenby Mailer"_s));
  EXPECT_TRUE(texts.contains(u"Version "_s + QString::fromStdString(ProgramVersion())));
  EXPECT_TRUE(texts.contains(u"Reads the mail that other mail programs left on disk."_s));
  EXPECT_TRUE(labelsInside);
  EXPECT_EQ(buttons, 1);
}

TEST_F(DialogTest, FindDialogReturnsTextAndOptionsOnlyWhenConfirmedWithText) {
  struct TCase {
    const char* Name;
    const char16_t* Typed;
    bool Ok;
    bool Expected;
  };
  for (const TCase& c :
       {TCase{"Confirmed", u"needle", true, true}, TCase{"Cancelled", u"needle", false, false},
        TCase{"EmptyText", u"", true, false}}) {
    QString proposed, text = u"word"_s;
    // The options start at their defaults: searching down, with neither whole words nor case
    // matching.
    TFindOptions options;  // down, no whole words, no case
    SetDialogAnswerer([&](TDialog& d) {
      d.show();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
      // The find edit is found by its object name, and its selected text shows that the incoming
      // "word" was proposed in full.
      auto* edit = d.findChild<TVarEdit*>(u"FindText"_s);
      ASSERT_NE(edit, nullptr);
      proposed = edit->selectedText();
      const auto checks = d.findChildren<TVarCheck*>();
      ASSERT_EQ(checks.size(), 2);
      // The first of the two check boxes is whole words, and radio index 0 means up.
      checks[0]->setChecked(true);                 // whole words
      d.findChild<TVarRadio*>()->SetItemIndex(0);  // up
      edit->setText(QStringView(c.Typed).toString());
      if (c.Ok)
        QTest::keyClick(edit, Qt::Key_Return);
      else
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    // The dialog reports success and writes text and options back only when Enter confirms a
    // non-empty text. Escape, or an empty text, leaves text as "word", WholeWord false and
    // FindDown true.
    EXPECT_EQ(ShowFindDialog(nullptr, text, options), c.Expected) << c.Name;
    EXPECT_EQ(proposed, u"word"_s) << c.Name;
    EXPECT_EQ(text, c.Expected ? u"needle"_s : u"word"_s) << c.Name;
    EXPECT_EQ(options.WholeWord, c.Expected) << c.Name;
    EXPECT_FALSE(options.MatchCase) << c.Name;
    EXPECT_EQ(options.FindDown, !c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace quenby
