// The index of a real folder of message files, in a real SQLite file.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "DbxWriter.h"
#include "SearchFixture.h"
#include "search/SearchIndex.h"
#include "search/SqliteDb.h"
#include "stores/MesgFiles.h"
#include "stores/MesgOeItems.h"
#include "stores/UnixMesgItems.h"

namespace quenby {
namespace {

using test::Sorted;
using test::TTempDir;
using test::WriteAll;
using Keys = std::vector<std::string>;

class SearchIndex : public ::testing::Test {
 protected:
  SearchIndex() { test::WriteSmallStore(Store.Path()); }

  // A fresh collection of the folder as it is now.
  std::unique_ptr<TMesgFileItems> Load() {
    auto items = std::make_unique<TMesgFileItems>();
    items->LoadFolder(Store.Path());
    return items;
  }
  TIndexUpdate UpdateIndex() {
    TSearchIndex index(Store.Path(), IndexFile());
    return index.Update(*Load());
  }
  Keys Find(const std::string& text) {
    TSearchIndex index(Store.Path(), IndexFile());
    return Sorted(index.Find(ParseSearchQuery(text)));
  }
  std::string IndexFile() const { return Cache / "index.sqlite"; }

  TTempDir Store, Cache;
};

struct TFindCase {
  const char* Name;
  const char* Query;
  Keys Expected;
};

class SearchIndexFind : public SearchIndex, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(SearchIndexFind, FindsExactlyTheseMessages) {
  UpdateIndex();
  EXPECT_EQ(Find(GetParam().Query), GetParam().Expected) << GetParam().Query;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SearchIndexFind,
    ::testing::Values(TFindCase{"WordInBody", "noon", {"b.eml"}},
                      TFindCase{"WordInSubjectOrBody", "report", {"a.eml", "b.eml"}},
                      TFindCase{"Phrase", "\"quarterly figures\"", {"a.eml"}},
                      TFindCase{"WordsApartAreNoPhrase", "\"report figures\"", {}},
                      TFindCase{"Prefix", "quart*", {"a.eml"}},
                      TFindCase{"Not", "report NOT lunch", {"a.eml"}},
                      TFindCase{"FromNotTo", "from:alice", {"a.eml"}},
                      TFindCase{"ToByAddress", "to:alice@example.com", {"b.eml"}},
                      TFindCase{"SenderName", "from:\"alice smith\"", {"a.eml"}},
                      TFindCase{"Subject", "subject:report", {"a.eml"}},
                      TFindCase{"AttachmentName", "menu", {"b.eml"}},
                      TFindCase{"OrderNumber", "A-123", {"a.eml"}},
                      TFindCase{"PunctuatedPrefix", "A-12*", {"a.eml"}},
                      TFindCase{"ColonInAWordIsNoColumn", "menu:pdf", {"b.eml"}},
                      TFindCase{"OpenPhraseRunsToTheEnd", "\"quarterly figures", {"a.eml"}},
                      TFindCase{"DateRange", "after:2003-01-01 before:2004-06-30", {"a.eml"}},
                      TFindCase{"OneDay", "after:2004-07-01 before:2004-07-02", {"b.eml"}},
                      TFindCase{"BeforeIsExclusive", "before:2002-01-05", {}},
                      TFindCase{"CyrillicLower", "продажах", {"c.eml"}},
                      TFindCase{"CyrillicUpper", "ПРОДАЖАХ", {"c.eml"}},
                      TFindCase{"CyrillicSubjectPrefix", "subject:отч*", {"c.eml"}},
                      TFindCase{"HtmlAsText", "harbour office", {"h.eml"}},
                      TFindCase{"NoHtmlMarkup", "body OR nbsp", {}},
                      TFindCase{"EmptyMatchesAll", "", {"a.eml", "b.eml", "c.eml", "h.eml"}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(SearchIndex, ASearchFtsRejectsSaysWhyInTheLanguageFilesWords) {
  UpdateIndex();
  // The cause is the language file's, never FTS5's own message.
  for (const char* text : {"AND", "lunch OR", "NOT lunch", "lunch (", "subject:( )"}) {
    try {
      Find(text);
      ADD_FAILURE() << text;
    } catch (const ESearchQuery& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("The search \"") + text +
                    "\" cannot be run: AND, OR and NOT need a word, a \"phrase\" or a (group) on "
                    "each side, and a (group) something inside it");
    }
  }
}

TEST_F(SearchIndex, AnUnchangedStoreIsNotReadAgainAndAChangedOneOnlyInItsChanges) {
  TIndexUpdate first = UpdateIndex();
  EXPECT_EQ(first.Added, 4);
  TIndexUpdate again = UpdateIndex();
  EXPECT_EQ(again.Kept, 4);
  EXPECT_EQ(again.Added + again.Changed + again.Removed, 0);

  std::filesystem::remove(Store / "b.eml");
  WriteAll(Store / "d.eml",
           test::MessageText("Dan <dan@example.com>", "bob@example.org", "Invoice 77",
                             "Wed, 02 Feb 2005 10:00:00 +0000", "Your invoice is attached."));
  WriteAll(Store / "a.eml",
           test::MessageText("Alice Smith <alice@example.com>", "bob@example.org",
                             "Quarterly report, revised", "Mon, 10 Mar 2003 12:00:00 +0000",
                             "Revised numbers inside."));
  const TIndexUpdate changed = UpdateIndex();
  EXPECT_EQ(changed.Added, 1);
  EXPECT_EQ(changed.Changed, 1);
  EXPECT_EQ(changed.Removed, 1);
  EXPECT_EQ(changed.Kept, 2);
  EXPECT_EQ(Find("lunch"), Keys{});
  EXPECT_EQ(Find("invoice"), Keys{"d.eml"});
  EXPECT_EQ(Find("revised"), Keys{"a.eml"});
  EXPECT_EQ(Find("figures"), Keys{});
}

// Messages gone since the listing are left for the next update, and the
// progress still ends full although the last batch wrote nothing.
TEST_F(SearchIndex, UnreadableMessagesWaitForTheNextUpdateAndTheProgressEndsFull) {
  const std::unique_ptr<TMesgFileItems> items = Load();
  for (const std::string& name : test::FolderNames(Store.Path()))
    std::filesystem::remove(Store / name);
  TIndexProgress progress;
  progress.BatchSize = 3;
  std::vector<std::pair<std::int32_t, std::int32_t>> reports;
  progress.OnProgress = [&](std::int32_t done, std::int32_t total) {
    reports.emplace_back(done, total);
  };
  TSearchIndex index(Store.Path(), IndexFile());
  const TIndexUpdate update = index.Update(*items, progress);
  EXPECT_EQ(update.Added, 0);
  EXPECT_EQ(update.Unreadable, 4);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(4, 4));

  test::WriteSmallStore(Store.Path());
  EXPECT_EQ(index.Update(*Load()).Added, 4);
}

// The index keeps no texts, so the terms of a changed message stay behind
// under an id no message holds: they must never be found, and once they
// outnumber the messages the index is built anew without them.
TEST_F(SearchIndex, TermsOfChangedMessagesAreNeverFoundAndAreDroppedInTime) {
  UpdateIndex();
  const auto rawHits = [&](const std::string& word) {
    TSqliteDb db(IndexFile());
    TSqliteStatement select = db.Prepare("SELECT count(*) FROM mesgtext WHERE mesgtext MATCH ?1");
    select.Bind(1, word);
    select.Step();
    return select.Integer(0);
  };
  for (int round = 1; round <= 5; ++round) {
    // Each round a longer file: a size of its own, whatever the clock says.
    WriteAll(Store / "a.eml",
             test::MessageText("Alice Smith <alice@example.com>", "bob@example.org", "Draft",
                               "Mon, 10 Mar 2003 12:00:00 +0000",
                               "version" + std::to_string(round) + std::string(round, '.')));
    EXPECT_EQ(UpdateIndex().Changed, 1) << round;
    EXPECT_EQ(Find("version" + std::to_string(round)), Keys{"a.eml"}) << round;
    EXPECT_EQ(Find("version" + std::to_string(round - 1)), Keys{}) << round;
    EXPECT_EQ(Find("quarterly"), Keys{}) << round;
  }
  // Four orphans beside four messages are kept; a fifth makes them too many.
  EXPECT_EQ(rawHits("quarterly"), 1);
  std::filesystem::remove(Store / "b.eml");
  const TIndexUpdate rebuilt = UpdateIndex();
  EXPECT_EQ(rebuilt.Added, 3);
  EXPECT_EQ(rebuilt.Kept, 0);
  EXPECT_EQ(rawHits("quarterly OR version4 OR lunch"), 0);
  EXPECT_EQ(Find("version5 OR noon OR harbour"), (Keys{"a.eml", "h.eml"}));
}

TEST_F(SearchIndex, TheIndexGoesIntoTheCacheFolderNeverIntoTheStore) {
  ::setenv("XDG_CACHE_HOME", Cache.Path().c_str(), 1);
  TSearchIndex index(Store.Path());
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(index.IndexFile().rfind(Cache.Path() + "quenby-mailer/search/", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(index.IndexFile()));
  EXPECT_EQ(index.Update(*Load()).Added, 4);
  EXPECT_EQ(Sorted(test::FolderNames(Store.Path())), (Keys{"a.eml", "b.eml", "c.eml", "h.eml"}));
  EXPECT_NE(SearchIndexFile(Store.Path()), SearchIndexFile(Cache.Path()));
}

// A file that is not a database, one whose pages are overwritten, a sound
// index of another store and one of an older format: each is set aside, and the index is built
// anew and answers.
TEST_F(SearchIndex, ADamagedOrForeignIndexFileIsSetAsideAndRebuilt) {
  const std::function<void()> spoil[] = {
      [&] { WriteAll(IndexFile(), std::string(8192, 'x')); },
      [&] {
        UpdateIndex();
        std::string bytes = test::ReadAll(IndexFile());
        ASSERT_GT(bytes.size(), 4096u);
        std::fill(bytes.begin() + 4096, bytes.end(), '\xab');
        WriteAll(IndexFile(), bytes);
      },
      [&] {
        TTempDir other;
        TSearchIndex foreign(other.Path(), IndexFile());
      },
      // An index of this store in an older format.
      [&] {
        TSqliteDb old(IndexFile());
        old.Execute(
            "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
            "INSERT INTO meta VALUES('format', 'quenby-search 1');"
            "CREATE VIRTUAL TABLE mesgtext USING fts5(subject, sender, recipients, attachments, "
            "body); INSERT INTO mesgtext VALUES('report', '', '', '', 'report')");
        TSqliteStatement store = old.Prepare("INSERT INTO meta VALUES('store', ?1)");
        store.Bind(1, std::filesystem::weakly_canonical(Store.Path()).string());
        store.Step();
      },
  };
  for (const auto& s : spoil) {
    std::filesystem::remove(IndexFile());
    std::filesystem::remove(IndexFile() + ".damaged");
    s();
    TSearchIndex index(Store.Path(), IndexFile());
    EXPECT_EQ(index.SetAsideFile(), IndexFile() + ".damaged");
    EXPECT_TRUE(std::filesystem::exists(IndexFile() + ".damaged"));
    EXPECT_EQ(Sorted(index.UpdateAndFind(*Load(), ParseSearchQuery("report")).Keys),
              (Keys{"a.eml", "b.eml"}));
  }
}

// Texts of a .dbx folder are checked against the file once per batch: a
// file rewritten in the middle of a batch must leave nothing of that batch
// in the index (its texts may be other messages' now), and the next update
// of the file as it is now indexes every message.
TEST_F(SearchIndex, AFolderFileChangedDuringABatchDropsThatBatch) {
  const std::string folder = Store / "Inbox.dbx";
  const auto write = [&](const std::string& tag) {
    test::TDbxFileBuilder builder(folder);
    const char* words[] = {"alpha", "bravo", "charlie", "delta"};
    for (std::uint32_t i = 0; i < 4; ++i)
      builder.AddMessage(
          i + 1,
          test::MessageText("ann@example.org", "bob@example.org", "Note",
                            "Tue, 07 Jun 2005 08:09:10 +0000", std::string(words[i]) + tag),
          0, 0);
    builder.Finish();
  };
  write("");
  TMesgOeItems items;
  items.ReadFile(folder);
  ASSERT_EQ(items.Count(), 4);
  TIndexProgress progress;
  progress.BatchSize = 2;
  progress.Readers = 1;  // the asks below then come in the messages' order
  int asked = 0;
  // Asked before each message: the fourth is read from the rewritten file.
  progress.Stopped = [&] {
    if (++asked == 4) write(" rewritten");
    return false;
  };
  TSearchIndex index(folder, IndexFile());
  const TIndexUpdate update = index.Update(items, progress);
  EXPECT_EQ(update.Added, 2);
  EXPECT_FALSE(update.Stopped);
  EXPECT_TRUE(update.Interrupted);
  EXPECT_EQ(Sorted(index.Find(ParseSearchQuery("alpha OR bravo"))), (Keys{"1", "2"}));
  EXPECT_EQ(index.Find(ParseSearchQuery("charlie OR delta OR rewritten")), Keys{});

  TMesgOeItems reread;
  reread.ReadFile(folder);
  const TIndexUpdate next = index.Update(reread);
  EXPECT_EQ(next.Added + next.Changed, 4);
  EXPECT_EQ(Sorted(index.Find(ParseSearchQuery("rewritten"))), (Keys{"1", "2", "3", "4"}));
}

// New messages are indexed in their file's order, not the list's: a .dbx
// is read forward, and an update stopped early has indexed the start of
// the store, here the two messages whose subjects sort last.
TEST_F(SearchIndex, AStoppedUpdateHasIndexedTheStartOfTheFile) {
  const char* subjects[] = {"delta", "charlie", "bravo", "alpha"};
  const auto text = [&](int i) {
    return test::MessageText("ann@example.org", "bob@example.org", subjects[i],
                             "Tue, 07 Jun 2005 08:09:10 +0000", "body");
  };
  const std::string box = Store / "Inbox.mbox";
  std::string mailbox;
  Keys boxStart;
  for (int i = 0; i < 4; ++i) {
    if (i < 2) boxStart.push_back(std::to_string(mailbox.size()));
    mailbox += "From ann Tue Jun  7 08:09:10 2005\n" + text(i) + "\n";
  }
  WriteAll(box, mailbox);
  const std::string folder = Store / "Inbox.dbx";
  test::TDbxFileBuilder builder(folder);
  for (std::uint32_t i = 0; i < 4; ++i) builder.AddMessage(i + 1, text(static_cast<int>(i)), 0, 0);
  builder.Finish();

  TMemMesgItems mailboxItems;
  mailboxItems.SetSortOrder({msSubject, false, {}});
  LoadMailbox(mailboxItems, box);
  TMesgOeItems folderItems;
  folderItems.SetSortOrder({msSubject, false, {}});
  folderItems.ReadFile(folder);
  const struct {
    std::string Path;
    TMesgItems& Items;
    Keys Start;
  } cases[] = {{box, mailboxItems, boxStart}, {folder, folderItems, {"1", "2"}}};
  for (const auto& c : cases) {
    ASSERT_EQ(c.Items.Count(), 4) << c.Path;
    TIndexProgress progress;
    progress.BatchSize = 2;
    int asked = 0;
    progress.Readers = 1;  // asked in the messages' order
    progress.Stopped = [&] { return ++asked > 2; };
    std::filesystem::remove(IndexFile());
    TSearchIndex index(c.Path, IndexFile());
    EXPECT_TRUE(index.Update(c.Items, progress).Stopped) << c.Path;
    EXPECT_EQ(Sorted(index.Find(ParseSearchQuery(""))), Sorted(c.Start)) << c.Path;
  }
}

}  // namespace
}  // namespace quenby
