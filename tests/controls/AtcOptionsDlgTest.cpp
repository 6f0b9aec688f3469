// The advertisement filter's dialogs on real widgets: the settings reach the
// options only on OK, and a phrase reaches the dictionary and its file only
// on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <functional>

#include "TempDir.h"
#include "controls/AtcOptionsDlg.h"
#include "controls/Dialog.h"
#include "platform/Registry.h"
#include "settings/AtcDictionary.h"
#include "settings/FakeDialogs.h"
#include "settings/GlobStrings.h"
#include "settings/Options.h"

namespace quenby {
namespace {

// Fixture that locates an options folder in a temporary directory and writes a one-phrase
// dictionary file. It then loads the dictionary with PrepareAtcDictionary before each test.
class AtcOptionsDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
    ASSERT_TRUE(Options.LocateOptionsFolder(Dir / "options"));
    test::WriteAll(Options.DictionaryFile(), "old\r\n");
    PrepareAtcDictionary(Options);
  }
  void TearDown() override {
    // The dialog answerer and the language strings are process-wide, so both are cleared after
    // each test.
    SetDialogAnswerer({});
    SetGlobStrings(nullptr);
  }
  // Lets act play the user on each dialog shown; ok closes it with OK.
  static void Answer(const std::function<void(TDialog&)>& act, bool ok) {
    // act is captured by value because the answerer is called after Answer has returned.
    SetDialogAnswerer([act, ok](TDialog& d) {
      act(d);
      if (ok)
        d.OkClick();
      else
        d.reject();
    });
  }
  test::TTempDir Dir;
  TMemoryRegistry Registry;
  test::TFakeDialogs Dialogs;
  TOptions Options{Registry, Dialogs};
};

TEST_F(AtcOptionsDlg, SettingsAreStoredOnOkOnly) {
  struct TCase {
    const char* Name;
    int Level;  // asked of the bar
    int Shown;  // where the bar and its label stop
    bool Ok;
    bool ExpectedGreeting;
    int ExpectedLevel;
  };
  const TCase cases[] = {
      {"cancel stores nothing", 55, 55, false, true, 90},
      {"OK stores both", 55, 55, true, false, 55},
      {"the bar offers no level the options refuse", 5, 11, true, false, 11},
  };
  // Each case starts again from greeting filter on and level 90, so a cancelled dialog must leave
  // exactly those values.
  for (const TCase& c : cases) {
    Options.GreetingFilter = true;
    Options.SetAdvertismentLevel(90);
    QString label;
    Answer(
        [&](TDialog& d) {
          for (auto* check : d.findChildren<TVarCheck*>())
            if (check->text() == QStringLiteral("Remove greetings at the top of messages"))
              check->setChecked(false);
          d.findChild<TVarTrackBar*>()->setValue(c.Level);
          for (const QLabel* l : d.findChildren<QLabel*>())
            if (l->text().contains(QLatin1Char('%'))) label = l->text();
        },
        c.Ok);
    ShowAtcOptionsDialog(nullptr, Options);
    // The advertisement filter is on after every case; this dialog run never clears it.
    EXPECT_TRUE(Options.AdvertismentFilter) << c.Name;
    EXPECT_EQ(Options.GreetingFilter, c.ExpectedGreeting) << c.Name;
    EXPECT_EQ(Options.AdvertismentLevel(), c.ExpectedLevel) << c.Name;
    // The label holding '%' shows where the bar stopped, for example 11% when 5 was asked for.
    EXPECT_TRUE(label.contains(QString::number(c.Shown) + QLatin1Char('%')))
        << c.Name << ": " << label.toStdString();
  }
}

TEST_F(AtcOptionsDlg, APhraseIsAddedOnOkOnly) {
  // The clipboard text is trimmed and cut at its first line end, giving "Visit our shop".
  QApplication::clipboard()->setText(QStringLiteral("  Visit our shop \nsecond line"));
  QString proposed;
  const auto propose = [&](TDialog& d) { proposed = d.findChild<TVarEdit*>()->text(); };

  Answer(propose, false);
  ShowAddAtcDialog(nullptr, Options);
  EXPECT_EQ(proposed, QStringLiteral("Visit our shop"));
  EXPECT_EQ(Options.Dictionary().Entries().size(), 1u);
  // After Cancel the dictionary still has only its one entry, and its file keeps its original
  // bytes.
  EXPECT_EQ(test::ReadAll(Options.DictionaryFile()), "old\r\n");

  // A selection in the message body wins over the clipboard.
  Answer(propose, true);
  // The selection is cut at the paragraph separator U+2029.
  ShowAddAtcDialog(nullptr, Options, QStringLiteral("Buy now\u2029and more"));
  EXPECT_EQ(proposed, QStringLiteral("Buy now"));
  EXPECT_EQ(Options.Dictionary().Entries(), (TAtcEntries{u"OLD", u"BUY NOW"}));
  // Entries are stored upper-cased and the file is rewritten with CRLF line ends. The previous
  // file is kept as atcdict.~txt.
  EXPECT_EQ(test::ReadAll(Options.DictionaryFile()), "OLD\r\nBUY NOW\r\n");
  EXPECT_EQ(test::ReadAll(Dir / "options/atcdict.~txt"), "old\r\n");
}

}  // namespace
}  // namespace quenby
