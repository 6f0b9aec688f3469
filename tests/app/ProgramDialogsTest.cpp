// The program's option dialogs on the offscreen platform, answered by the
// test: what they preselect and enable, what OK writes back and that
// Cancel leaves the view and the options as they were.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "QtWait.h"
#include "TempDir.h"
#include "app/ColumnEditor.h"
#include "app/KindChooser.h"
#include "app/MailerDataModule.h"
#include "app/OptionsDialog.h"
#include "app/SortDialog.h"
#include "controls/Dialog.h"
#include "model/mail/TestMesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Registry.h"
#include "settings/BaseOptions.h"
#include "settings/FakeDialogs.h"
#include "settings/GlobStrings.h"
#include "settings/Options.h"

namespace quenby {
namespace {

// The English language file in the source tree, loaded by each fixture and used as the starting
// LanguageFile.
const std::string kEnglish = QUENBY_SOURCE_DIR "/lang/english.ini";

// Counts the re-sorts a view asks for.
class TCountingItems : public TMesgItems {
 public:
  // The count rises before delegating, so a test can tell how many re-sorts a dialog caused.
  void Resort() override {
    ++Resorts;
    TMesgItems::Resort();
  }
  int Resorts = 0;
};

class ProgramDialogs : public ::testing::Test {
 protected:
  // Before the fixtures' members: a list view takes its header captions
  // when it is made.
  ProgramDialogs() { LoadLanguage(kEnglish); }
  // Both are reset so no later test is answered by this test's lambda or shown its loaded strings.
  void TearDown() override {
    SetDialogAnswerer({});
    SetGlobStrings(nullptr);
  }
  // The next dialog is shown and handed to answer, which closes it.
  void Answer(std::function<void(TDialog&)> answer) {
    // Caption records the dialog's title before answer runs. The window is exposed first so mouse
    // clicks land. A failed ASSERT here returns only from the lambda.
    SetDialogAnswerer([this, answer](TDialog& dialog) {
      Caption = dialog.windowTitle();
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      answer(dialog);
    });
  }
  // On the radio mark: a button takes clicks only on its mark and text.
  static void Click(QRadioButton* button) {
    // x = 4 puts the click on the radio mark, halfway down the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
  }
  static void Ok(TDialog& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); }
  static void Cancel(TDialog& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); }

  QString Caption;
};

// ---- The kind chooser

struct TChooserCase {
  const char* Name;
  TMesgExplKind Preset;
  // A bit set of the kinds found. With kKindEudora, item 2 is enabled; without it, item 2 is
  // disabled. Item 1 is disabled in every case here.
  std::uint8_t Available;
  int Click;  // the item clicked before the answer; -1 none
  bool Accept;
  // What ChooseExplorerKind must return after the answer.
  TMesgExplKind Expected;
};

class KindChooser : public ProgramDialogs, public ::testing::WithParamInterface<TChooserCase> {};

TEST_P(KindChooser, DisablesWhatIsNotAvailableAndMapsTheAnswer) {
  const TChooserCase& c = GetParam();
  std::string enabled;
  // -2 shows the answer never ran, apart from the -1 ItemIndex gives when nothing is checked.
  int checked = -2;
  Answer([&](TDialog& dialog) {
    auto* group = dialog.findChild<TVarRadio*>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Items().size(), 6);
    // Builds six characters, 'E' for each enabled button and '-' for each disabled one.
    for (int i = 0; i < 6; ++i) enabled += group->Button(i)->isEnabled() ? 'E' : '-';
    checked = group->ItemIndex();
    // Skipped when Click is -1.
    if (c.Click >= 0) Click(group->Button(c.Click));
    c.Accept ? Ok(dialog) : Cancel(dialog);
  });
  // The answer runs inside ChooseExplorerKind, while its dialog is shown.
  EXPECT_EQ(ChooseExplorerKind(c.Preset, c.Available), c.Expected);
  EXPECT_EQ(Caption, QStringLiteral("Messages source"));
  EXPECT_EQ(enabled, (c.Available & kKindEudora) ? "E-EEEE" : "E--EEE");
  // The preset's item, as ExplKindChooserItem maps it, is the one preselected.
  EXPECT_EQ(checked, ExplKindChooserItem(c.Preset));
}

// StartCancelled clicks item 4 but cancels, so the preset comes back; StartChosen accepts item 4
// and gets ekEmlFiles; DisabledItem clicks item 2, which is disabled without Eudora, so OK returns
// the preset. The last lambda names each instance by its Name.
INSTANTIATE_TEST_SUITE_P(
    Answers, KindChooser,
    ::testing::Values(
        // The first start without an Eudora folder: Cancel opens Outlook Express.
        TChooserCase{"StartCancelled", ekOutlook, kKindOutlookExpress, 4, false, ekOutlook},
        TChooserCase{"StartChosen", ekOutlook, kKindOutlookExpress, 4, true, ekEmlFiles},
        TChooserCase{"EudoraFound", ekUnixBox, kKindOutlookExpress | kKindEudora, 2, true,
                     ekEudora},
        // A click on a disabled item changes nothing.
        TChooserCase{"DisabledItem", ekUnixBox, kKindOutlookExpress, 2, true, ekUnixBox},
        // Nothing preselected and nothing chosen: the preset, never item -1 + 1.
        TChooserCase{"NothingChosen", ekNone, kKindOutlookExpress, -1, true, ekNone}),
    [](const auto& param) { return std::string(param.param.Name); });

// ---- Views over a message list

class ListDialogs : public ProgramDialogs {
 protected:
  // The view takes the items; Items keeps a raw pointer to them for counting re-sorts.
  void SetUp() override {
    auto items = std::make_unique<TCountingItems>();
    Items = items.get();
    View.SetItems(std::move(items));
  }
  // count messages, sent on days count, count - 1, ... with subjects in
  // the opposite order.
  void Fill(int count) {
    // With count 3, s100000 is sent on day 3, s100001 on day 2 and s100002 on day 1, so date order
    // and subject order are reversed. Resort then runs and its count is zeroed, so only the
    // dialogs' re-sorts are counted.
    Items->BeginUpdate();
    for (int i = 0; i < count; ++i) {
      auto* item = new test::TTextMesgItem(Items, {});
      item->SetSubject("s" + std::to_string(100000 + i));
      item->DateSent = count - i;
      Items->Add(item);
    }
    Items->EndUpdate();
    Items->Resort();
    Items->Resorts = 0;
  }
  // Column type names, each followed by a space, trailing one included.
  std::string Columns() const {
    std::string names;
    for (TMailColumnType type : View.Columns().Types())
      names += std::string(MailColumnName(type)) + " ";
    return names;
  }

  // Declared before View, so it is built before the view.
  TMailerDataModule Module;  // the list actions and their menu
  TMesgListView View;
  TCountingItems* Items = nullptr;
};

TEST_F(ListDialogs, ColumnEditorEditsACopyThroughTheListActions) {
  const std::string before = Columns();
  // The view's starting columns.
  ASSERT_EQ(before, "mcSubject mcFromRealName mcFromEmail ");
  // The same edits run twice, cancelled first and then accepted; after Cancel the columns must be
  // as before.
  for (bool accept : {false, true}) {
    QStringList companion;
    Answer([&](TDialog& dialog) {
      auto* list = dialog.findChild<TMesgColListBox*>();
      ASSERT_NE(list, nullptr);
      // The companion lists every field not shown: all of them except the three columns.
      EXPECT_EQ(list->Companion()->count(), kMailColumnCount - 3);
      auto* buttons = dialog.findChild<TOrderButtons*>();
      ASSERT_EQ(buttons->Buttons().size(), 4u);  // add, delete, move up, move down
      auto click = [&](int k) { QTest::mouseClick(buttons->Buttons()[k], Qt::LeftButton); };
      click(0);  // adds the first field not shown: ToRealName
      list->setCurrentRow(0);
      click(3);  // Subject down
      list->setCurrentRow(2);
      click(1);  // deletes FromEmail
      EXPECT_EQ(list->Selected(), 2) << "the line that took its place";
      for (int i = 0; i < list->Companion()->count(); ++i)
        companion << list->Companion()->item(i)->text();
      accept ? Ok(dialog) : Cancel(dialog);
    });
    // EditColumns returns whether OK was pressed.
    EXPECT_EQ(EditColumns(View), accept);
    EXPECT_EQ(Caption, QStringLiteral("Columns"));
    // The deleted field is back in the companion list, at its field place.
    EXPECT_EQ(companion.indexOf(QStringLiteral("From address")), 0);
    // Start Subject, FromRealName, FromEmail. Add gives ... ToRealName; Subject down gives
    // FromRealName, Subject, FromEmail, ToRealName; deleting row 2 leaves FromRealName, Subject,
    // ToRealName.
    EXPECT_EQ(Columns(), accept ? "mcFromRealName mcSubject mcToRealName " : before);
    // Three columns either way: one added and one deleted.
    EXPECT_EQ(View.model()->columnCount(), 3);
    // Header 1 is "Subject" after OK; after Cancel it stays FromRealName's caption, "From".
    EXPECT_EQ(View.model()->headerData(1, Qt::Horizontal).toString(),
              accept ? QStringLiteral("Subject") : QStringLiteral("From"));
  }
}

TEST_F(ListDialogs, ColumnEditorWithEveryFieldAndWithOneColumn) {
  TMailColumnsList columns;
  // Every column type once, so the companion list starts empty.
  for (int type = 0; type < kMailColumnCount; ++type)
    columns.AddColumn(static_cast<TMailColumnType>(type));
  View.SetColumns(columns);
  Answer([&](TDialog& dialog) {
    auto* list = dialog.findChild<TMesgColListBox*>();
    auto* buttons = dialog.findChild<TOrderButtons*>();
    EXPECT_EQ(list->Companion()->count(), 0);
    EXPECT_FALSE(buttons->Buttons()[0]->isEnabled()) << "nothing left to add";
    while (list->count() > 1) QTest::mouseClick(buttons->Buttons()[1], Qt::LeftButton);
    EXPECT_FALSE(buttons->Buttons()[1]->isEnabled()) << "the last column stays";
    EXPECT_EQ(list->Companion()->count(), kMailColumnCount - 1);
    Ok(dialog);
  });
  EXPECT_TRUE(EditColumns(View));
  // OK keeps the single column.
  EXPECT_EQ(View.Columns().ColumnCount(), 1);
}

TEST_F(ListDialogs, SortDialogPreselectsAndSortsOnceOnOk) {
  // The count is zeroed inside Fill.
  Fill(100000);
  View.SetMessageSort(msFrom);
  // Zeroed again because SetMessageSort may re-sort.
  Items->Resorts = 0;
  int preselected = -1;
  QString hint;
  Answer([&](TDialog& dialog) {
    auto* group = dialog.findChild<TVarRadio*>();
    preselected = group->ItemIndex();
    hint = dialog.findChild<TVarCheck*>()->toolTip();
    Cancel(dialog);
  });
  EXPECT_FALSE(EditMessageSort(&View));
  EXPECT_EQ(Caption, QStringLiteral("Sort order"));
  EXPECT_EQ(preselected, 2) << "msFrom, the third item";
  EXPECT_EQ(hint, QStringLiteral("Show the messages in the reverse order"));
  // Cancel neither re-sorts nor changes the sort.
  EXPECT_EQ(Items->Resorts, 0);
  EXPECT_EQ(View.MessageSort(), msFrom);

  Answer([&](TDialog& dialog) {
    // Radio button indices equal the sort values, so Button(msSubject) is the subject item.
    Click(dialog.findChild<TVarRadio*>()->Button(msSubject));
    dialog.findChild<TVarCheck*>()->setChecked(true);
    Ok(dialog);
  });
  EXPECT_TRUE(EditMessageSort(&View));
  EXPECT_EQ(Items->Resorts, 1) << "one re-sort for both settings";
  EXPECT_EQ(View.MessageSort(), msSubject);
  EXPECT_TRUE(View.InvertSort());
  // A list this long is sorted on a worker and swapped in when done.
  ASSERT_TRUE(test::WaitFor([&] { return !Items->SortPending(); }, 60000));
  // Subjects run from s100000 to s199999; sorted by subject in reverse, the highest comes first.
  EXPECT_EQ(Items->ItemAt(0)->Subject(), "s199999");
  // A null view gives false.
  EXPECT_FALSE(EditMessageSort(nullptr));
}

// ---- The main options

class MainOptions : public ProgramDialogs {
 protected:
  // Written before TOptions is made, so the options start with the English file.
  void SetUp() override {
    Registry.WriteString(kProgramKey, "LanguageFile", kEnglish);
    Options = std::make_unique<TOptions>(Registry, Dialogs);
  }
  // A second language: the English file with another options caption.
  std::string SecondLanguage() {
    // The English file copied line by line; only the OptionsTitle line changes, so the loaded
    // caption shows which file is in use.
    const std::string path = Dir / "second.ini";
    std::ifstream in(kEnglish);
    std::ofstream out(path);
    std::string line;
    while (std::getline(in, line))
      out << (line.rfind("OptionsTitle=", 0) == 0 ? "OptionsTitle=Settings" : line) << "\n";
    return path;
  }

  test::TTempDir Dir;
  TMemoryRegistry Registry;
  test::TFakeDialogs Dialogs;
  std::unique_ptr<TOptions> Options;
};

TEST_F(MainOptions, OkWritesTheOptionsAndLoadsTheLanguageCancelWritesNothing) {
  const std::string second = SecondLanguage();
  // Set before the dialog, so the check box starts checked and the editor radio starts on item 0.
  Options->MarkQuote = true;
  Options->MessageEditorType = meInternal;
  QStringList hints;
  // Cancelled first, then accepted.
  for (bool accept : {false, true}) {
    Answer([&](TDialog& dialog) {
      for (TVarCheck* check : dialog.findChildren<TVarCheck*>()) {
        hints << check->toolTip();
        // The Mark quoted lines box is unchecked in both passes.
        if (check->text() == QStringLiteral("Mark quoted lines")) check->setChecked(false);
      }
      auto* editor = dialog.findChild<TVarRadio*>();
      EXPECT_EQ(editor->ItemIndex(), 0);
      // Item 1 is meExternal, as the expected value after OK shows.
      Click(editor->Button(1));
      auto* file = dialog.findChild<TVarEdit*>();
      EXPECT_EQ(file->text().toStdString(), kEnglish);
      EXPECT_FALSE(file->toolTip().isEmpty());
      EXPECT_NE(dialog.BrowseButton(), nullptr);
      file->setText(QString::fromStdString(second));
      accept ? Ok(dialog) : Cancel(dialog);
    });
    // After Cancel: MarkQuote stays true, the editor internal, the file English and the caption
    // "Options". After OK: all three are written and the second file's caption is loaded.
    EXPECT_EQ(EditOptions(*Options), accept);
    EXPECT_EQ(Options->MarkQuote, !accept);
    EXPECT_EQ(Options->MessageEditorType, accept ? meExternal : meInternal);
    EXPECT_EQ(Options->LanguageFile(), accept ? second : kEnglish);
    EXPECT_EQ(LangText(lang::m_dialogs::OptionsTitle), accept ? u"Settings" : u"Options");
  }
  // Only the accepted pass reaches the registry.
  EXPECT_EQ(Registry.ReadString(kProgramKey, "LanguageFile"), second);
  // Eight hints over two passes: four check boxes in each.
  EXPECT_EQ(hints.size(), 8);
  EXPECT_FALSE(hints.contains(QString())) << "every check box has its hint";
}

TEST_F(MainOptions, ALanguageFileThatDoesNotLoadIsReportedAndNotRemembered) {
  const std::string broken = Dir / "broken.ini";
  // A line without '=' keeps the file from loading.
  std::ofstream(broken) << "[Common]\nno equals sign here\n";
  Answer([&](TDialog& dialog) {
    dialog.findChild<TVarEdit*>()->setText(QString::fromStdString(broken));
    Ok(dialog);
  });
  // OK still returns true, but the option and the registry keep the English file.
  EXPECT_TRUE(EditOptions(*Options));
  EXPECT_EQ(Options->LanguageFile(), kEnglish);
  EXPECT_EQ(Registry.ReadString(kProgramKey, "LanguageFile"), kEnglish);
  // The failure is reported through exactly one message in the fake dialogs.
  EXPECT_EQ(Dialogs.Shown.size(), 1u);
}

}  // namespace
}  // namespace quenby
