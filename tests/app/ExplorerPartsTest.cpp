// The explorer's pure parts: the pane layout, the kinds' names and
// properties, export names, and the stand-in pane's text.
#include <gtest/gtest.h>

#include "app/ColumnOrderList.h"
#include "app/ExplorerKind.h"
#include "app/StoreDialogs.h"
#include "app/TriLayout.h"
#include "app/WindowPlacement.h"
#include "settings/GlobStrings.h"
#include "settings/Options.h"

namespace quenby {
namespace {

TEST(TriLayout, GoldenSectionOfTheArea) {
  struct Case {
    QRect Area;
    bool Tree, Pane;
    QRect Tree_, List, Pane_;
  };
  // In the 162 case the pane is 100 high, leaving a band of 62 at y 30. The tree is 61 square, and
  // the list starts at x 10 + 61 + 1 = 72 and is 162 - 62 = 100 wide. Without a pane, the tree and
  // list are 999 high.
  const Case cases[] = {
      // 1000 high: the band takes 1000 - 617 = 383, less one pixel of gap.
      {{0, 0, 1000, 1000}, true, true, {0, 0, 382, 382}, {383, 0, 617, 382}, {0, 383, 1000, 617}},
      {{0, 0, 1000, 1000}, false, true, {}, {0, 0, 1000, 382}, {0, 383, 1000, 617}},
      {{0, 0, 1000, 1000}, true, false, {0, 0, 382, 999}, {383, 0, 617, 999}, {}},
      // The area's origin moves every pane.
      {{10, 30, 162, 162}, true, true, {10, 30, 61, 61}, {72, 30, 100, 61}, {10, 92, 162, 100}},
      // Too small or negative areas give empty boxes, never negative sizes.
      {{0, 0, 1, 1}, true, true, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}},
      {{0, 0, -5, -7}, true, true, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Area.width() << "x" << c.Area.height() << " tree "
                                    << c.Tree << " pane " << c.Pane);
    const TTriLayout layout = TriLayout(c.Area, c.Tree, c.Pane);
    EXPECT_EQ(layout.Tree, c.Tree_);
    EXPECT_EQ(layout.List, c.List);
    EXPECT_EQ(layout.Pane, c.Pane_);
    EXPECT_GE(layout.List.width(), 0);
    EXPECT_GE(layout.List.height(), 0);
  }
}

// Names match exactly: a different case, padding and a kind's number are all rejected, and a value
// past the kinds is named ekNone.
TEST(ExplorerKind, NamesRoundTripAndStrangersAreNoKind) {
  for (int k = ekNone; k < kExplKindCount; ++k) {
    const auto kind = static_cast<TMesgExplKind>(k);
    EXPECT_EQ(ExplKindFromName(ExplKindName(kind)), kind);
  }
  EXPECT_EQ(ExplKindName(ekVirtual), "ekVirtual");
  for (const char* stranger : {"", "ekvirtual", "ekUnixBox ", "6", "ekMaildir"})
    EXPECT_FALSE(ExplKindFromName(stranger).has_value()) << stranger;
  EXPECT_EQ(ExplKindName(static_cast<TMesgExplKind>(42)), "ekNone");
}

// Available is a bit set: Office Outlook needs kKindOfficeOutlook and Eudora needs kKindEudora,
// while the four kinds looped over below are offered under each of the three sets.
TEST(ExplorerKind, ChooserOffersByAvailableKinds) {
  struct Case {
    std::uint8_t Available;
    bool Office, Eudora;
  };
  for (const Case& c : {Case{kKindOutlookExpress, false, false},
                        Case{kKindOutlookExpress | kKindEudora, false, true},
                        Case{kKindOfficeOutlook, true, false}}) {
    EXPECT_EQ(ExplKindOffered(ekOfficeOutlook, c.Available), c.Office);
    EXPECT_EQ(ExplKindOffered(ekEudora, c.Available), c.Eudora);
    for (TMesgExplKind always : {ekOutlook, ekUnixBox, ekEmlFiles, ekVirtual})
      EXPECT_TRUE(ExplKindOffered(always, c.Available));
  }
}

// Items map both ways: a kind with no item gives -1, and an item that is -1, past the list or
// disabled leaves the preset kind.
TEST(ExplorerKind, ChooserItemsMapToKindsAndNothingChosenKeepsThePreset) {
  EXPECT_EQ(ExplKindChooserItem(ekOutlook), 0);
  EXPECT_EQ(ExplKindChooserItem(ekVirtual), 5);
  EXPECT_EQ(ExplKindChooserItem(ekNone), -1) << "no item, not item -1 + anything";
  EXPECT_EQ(ExplKindChooserItem(static_cast<TMesgExplKind>(7)), -1);
  struct Case {
    std::int32_t Item;
    TMesgExplKind Preset, Expected;
  };
  const std::uint8_t available = kKindOutlookExpress;
  for (const Case& c : {Case{0, ekUnixBox, ekOutlook}, Case{4, ekOutlook, ekEmlFiles},
                        Case{5, ekOutlook, ekVirtual},
                        // Nothing chosen, or an item past the list: never ekNone.
                        Case{-1, ekUnixBox, ekUnixBox}, Case{255, ekOutlook, ekOutlook},
                        Case{6, ekOutlook, ekOutlook},
                        // A disabled item, preselected from an old window.
                        Case{2, ekOutlook, ekOutlook}})
    EXPECT_EQ(ExplKindOfChooserItem(c.Item, c.Preset, available), c.Expected) << c.Item;
  // With kKindEudora added, the same item 2 that kept the preset above now yields ekEudora.
  EXPECT_EQ(ExplKindOfChooserItem(2, ekOutlook, available | kKindEudora), ekEudora);
}

// The captions come from the english language file, loaded once for the suite and cleared
// afterwards so later suites start without it.
class ColumnOrderList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  static void TearDownTestSuite() { SetGlobStrings(nullptr); }
};

TEST_F(ColumnOrderList, TheCompanionOffersTheFieldsNotShownInFieldOrder) {
  ASSERT_EQ(MailColumnCaption(mcDateSent), u"Sent");
  // Every field is added, last type first, so the list holds them all but not in field order.
  TMailColumnsList columns;
  for (int type = kMailColumnCount - 1; type >= 0; --type)
    columns.AddColumn(static_cast<TMailColumnType>(type));
  TColumnOrderList model(columns);
  EXPECT_TRUE(CompanionTexts(columns).empty());
  EXPECT_FALSE(OrderActionState(model, ooAdd, 0).Enabled) << "all 14 fields are columns";

  // The model edits columns itself, as the companion texts read from columns show. They come in
  // field order, Subject before DateSent, not in the order the fields were deleted.
  model.Delete(columns.IndexOfColumn(mcDateSent));
  model.Delete(columns.IndexOfColumn(mcSubject));
  EXPECT_EQ(CompanionTexts(columns), (std::vector<std::u16string>{MailColumnCaption(mcSubject),
                                                                  MailColumnCaption(mcDateSent)}));
  // Add takes the first field not shown, at the end.
  model.Add();
  EXPECT_EQ(model.GetText(model.Count() - 1), MailColumnCaption(mcSubject));
  EXPECT_EQ(CompanionTexts(columns), std::vector<std::u16string>{MailColumnCaption(mcDateSent)});

  // The last column stays.
  while (model.Count() > 1) model.Delete(0);
  EXPECT_FALSE(OrderActionState(model, ooDelete, 0).Enabled);
  EXPECT_FALSE(OrderActionState(model, ooLoad, 0).Visible);
}

// Only the file name's extension counts, matched without regard to case: .mbx and .mbox stay, and
// anything else gets .mbox appended, a dated suffix or a folder named .mbx included.
TEST(MailboxExportName, KeepsMailboxExtensionsAndAppendsOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"/t/a.mbx", "/t/a.mbx"},      {"/t/a.MBOX", "/t/a.MBOX"},
      {"/t/a", "/t/a.mbox"},         {"/t/list.2023-01", "/t/list.2023-01.mbox"},
      {"/t/a.txt", "/t/a.txt.mbox"}, {"/t/dir.mbx/a", "/t/dir.mbx/a.mbox"},
  };
  for (const auto& [chosen, written] : cases)
    EXPECT_EQ(MailboxExportName(QString::fromUtf8(chosen)), QString::fromUtf8(written)) << chosen;
}

// Wildcard-only patterns give no suffix, while ~mbox is kept as written; with two patterns only
// the first is used.
TEST(FilterSuffix, TheFirstPlainExtensionOfTheFilter) {
  const std::pair<const char*, const char*> cases[] = {
      {"Messages (*.eml)", "eml"}, {"Mailboxes (*.mbx *.mbox)", "mbx"}, {"All files (*)", ""},
      {"Anything (*.*)", ""},      {"Backups (*.~mbox)", "~mbox"},      {"", ""},
  };
  for (const auto& [filter, suffix] : cases)
    EXPECT_EQ(FilterSuffix(QString::fromUtf8(filter)), QString::fromUtf8(suffix)) << filter;
}

// A box on a screen that still exists is kept. One whose screen is gone moves onto the primary,
// 1400 becoming 1280 - 800 = 480 so its right edge fits. One off every screen goes to 0, 0, and
// one too large for its screen is cut to that screen.
TEST(WindowPlacement, RestoredOnItsScreenWhileItExists) {
  const QRect primary(0, 0, 1280, 1000), second(1280, 0, 1920, 1080);
  struct Case {
    const char* Name;
    QRect Saved;
    std::vector<QRect> Screens;
    QRect Placed;
  };
  const Case cases[] = {
      {"on the primary", {100, 50, 800, 600}, {primary, second}, {100, 50, 800, 600}},
      {"on the second, still there",
       {1400, 100, 800, 600},
       {primary, second},
       {1400, 100, 800, 600}},
      {"on a second screen now gone", {1400, 100, 800, 600}, {primary}, {480, 100, 800, 600}},
      {"far off every screen", {-5000, -3000, 800, 600}, {primary, second}, {0, 0, 800, 600}},
      {"larger than its screen", {1300, 10, 4000, 3000}, {primary, second}, {1280, 0, 1920, 1080}},
  };
  for (const Case& c : cases) EXPECT_EQ(RestoredGeometry(c.Saved, c.Screens), c.Placed) << c.Name;
}

// Each step adds 30 to both. 470 + 30 + 800 = 1300 passes 1280, so x restarts at the area's left
// edge, and 390 + 30 + 600 = 1020 passes 1000, so y restarts at its top.
TEST(WindowPlacement, NewWindowsCascadeAndStartAgainAtTheEdge) {
  const QRect area(0, 0, 1280, 1000);
  EXPECT_EQ(CascadePosition({100, 100}, {800, 600}, area, 30), QPoint(130, 130));
  EXPECT_EQ(CascadePosition({470, 100}, {800, 600}, area, 30), QPoint(0, 130));
  EXPECT_EQ(CascadePosition({100, 390}, {800, 600}, area, 30), QPoint(130, 0));
  // A second screen to the right keeps the cascade on it.
  EXPECT_EQ(CascadePosition({1300, 20}, {800, 600}, {1280, 0, 1920, 1080}, 30), QPoint(1330, 50));
}

}  // namespace
}  // namespace quenby
