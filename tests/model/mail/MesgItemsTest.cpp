/*
 * Tests the mail message list. They check how an item fills its list fields from a parsed MIME
 * message, how its text fields share storage, and how the collection adds items, batches notices
 * to a view, counts flags, maps load errors to status texts, keeps its sort order and merges items
 * loaded on another thread. Each test builds its own TMesgItems and test items. A TRecordingView
 * attached to the collection's view records posted events as strings, which tests filter or
 * compare whole. The fixture sets the language file and legacy code page once per suite, and turns
 * the Russian recoding guess off after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

#include "../RecordingView.h"
#include "TestMesgItems.h"
#include "TestNames.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "settings/GlobStrings.h"
#include "settings/IniWStrings.h"
#include "settings/Options.h"
#include "text/CharsetConvert.h"

namespace quenby {
namespace {

using test::TRecordingView;
using test::TTextMesgItem;
using Events = std::vector<std::string>;

class MesgItemsTest : public ::testing::Test {
 protected:
  // Runs once per suite, before any test. The RawKoi8WithoutCharset case depends on windows-1251
  // being the legacy code page used to read charset-less header bytes. The suite teardown resets
  // the code page to empty so later suites do not inherit it.
  static void SetUpTestSuite() {
    LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
    SetLegacyCodePage("windows-1251");
  }
  static void TearDownTestSuite() { SetLegacyCodePage({}); }
  // The recoding guess is a global setting that FillFromMessage cases switch on per row, so it is
  // cleared after each test rather than once per suite.
  void TearDown() override { SetAutoRusEnabled(false); }
};

// One parameter row: the raw message, whether it is parsed headers only, whether the recoding
// guess is on, and the fields, flags and priority the item must hold after the fill.
struct TFillCase {
  std::string Name;
  std::string Message;
  bool HeadersOnly = true;
  bool AutoRus = false;
  std::string Subject, FromName, FromEMail, ToName, ToEmail, MsgId;
  TMesgFlags Flags = 0;
  std::uint8_t Priority = mpNormal;
};

class FillFromMessage : public MesgItemsTest, public ::testing::WithParamInterface<TFillCase> {};

TEST_P(FillFromMessage, TakesTheListFields) {
  const TFillCase& c = GetParam();
  SetAutoRusEnabled(c.AutoRus);
  TMimeMessage message;
  message.Parse(c.Message, c.HeadersOnly);
  TMesgItems items;
  TTextMesgItem item(&items, c.Message);
  item.Size = 77;
  item.DateReceived = 45000.5;
  // Flags starts as mfSeen, yet rows expect 0 or mfAttachment. This shows the fill replaces Flags
  // rather than adding bits to it, while Size and DateReceived are left alone.
  item.Flags = mfSeen;
  item.FillFromMessage(message);
  EXPECT_EQ(item.Subject(), c.Subject);
  EXPECT_EQ(item.FromRealName(), c.FromName);
  EXPECT_EQ(item.FromEMail(), c.FromEMail);
  EXPECT_EQ(item.ToRealName(), c.ToName);
  EXPECT_EQ(item.ToEmail(), c.ToEmail);
  EXPECT_EQ(item.MsgId(), c.MsgId);
  EXPECT_EQ(item.Flags, c.Flags);
  EXPECT_EQ(item.Priority, c.Priority);
  // The store's own fields survive the fill.
  EXPECT_EQ(item.Size, 77);
  EXPECT_EQ(item.DateReceived, 45000.5);
}

// A mixed container with a text part and a named octet-stream attachment. Both the full and the
// headers-only rows expect mfAttachment from it.
const std::string kMixed =
    "Subject: files\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
    "--b\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"a.bin\"\r\n\r\nxx\r\n--b--\r\n";
// A mixed container whose only part is text. In a full parse the body shows no attachment, so that
// row expects flags 0.
const std::string kMixedTextOnly =
    "Subject: files\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n--b--\r\n";
// An alternative container with a single text part, expected to set no attachment flag in a full
// parse.
const std::string kRelatedText =
    "Subject: page\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n--b--\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FillFromMessage,
    ::testing::Values(
        TFillCase{"Plain",
                  "Subject: Hello\r\nFrom: Ann Lee <ann@x.org>\r\nTo: Bob <bob@y.org>, c@z.org\r\n"
                  "Message-ID: <1@x.org>\r\nX-Priority: 1\r\n\r\nbody",
                  true, false, "Hello", "Ann Lee", "ann@x.org", "Bob", "bob@y.org", "1@x.org", 0,
                  mpHighest},
        TFillCase{"ThreadIdWithoutMessageId", "Subject: t\r\nThread-Id: abc.42\r\n\r\nb", true,
                  false, "t", "", "", "", "", "abc.42", 0, mpNormal},
        TFillCase{"NoRecipients", "Subject: s\r\nFrom: a@x.org\r\n\r\nb", true, false, "s", "",
                  "a@x.org", "", "", "", 0, mpNormal},
        TFillCase{"RawKoi8WithCharset",
                  "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\nFrom: \xE9\xD7\xC1\xCE <i@x.ru>\r\n"
                  "Content-Type: text/plain; charset=koi8-r\r\n\r\nb",
                  true, false, "Привет", "Иван", "i@x.ru", "", "", "", 0, mpNormal},
        // Without a charset the legacy code page (windows-1251 here) reads
        // the KOI8-R bytes as the wrong letters...
        TFillCase{"RawKoi8WithoutCharset", "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n\r\nb", true,
                  false, "рТЙЧЕФ", "", "", "", "", "", 0, mpNormal},
        // ...which the Russian recoding guess puts right when it is on.
        TFillCase{"RawKoi8WithoutCharsetAutoRus", "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n\r\nb",
                  true, true, "Привет", "", "", "", "", "", 0, mpNormal},
        TFillCase{"EncodedWords",
                  "Subject: =?koi8-r?B?8NLJ18XU?= to =?utf-8?q?w=C3=B6rld?=\r\n"
                  "From: =?windows-1251?Q?=C8=E2=E0=ED?= <i@x.ru>\r\n\r\nb",
                  true, false, "Привет to wörld", "Иван", "i@x.ru", "", "", "", 0, mpNormal},
        TFillCase{"AttachmentInFullParse", kMixed, false, false, "files", "", "", "", "", "",
                  mfAttachment, mpNormal},
        TFillCase{"MixedSeenInHeadersOnly", kMixed, true, false, "files", "", "", "", "", "",
                  mfAttachment, mpNormal},
        // The whole message settles what the headers only promise.
        TFillCase{"MixedOfOneTextInFullParse", kMixedTextOnly, false, false, "files", "", "", "",
                  "", "", 0, mpNormal},
        TFillCase{"SingleNonTextPart", "Subject: p\r\nContent-Type: application/pdf\r\n\r\nx", true,
                  false, "p", "", "", "", "", "", mfAttachment, mpNormal},
        TFillCase{"AlternativeIsNoAttachment", kRelatedText, false, false, "page", "", "", "", "",
                  "", 0, mpNormal}),
    test::ByName());

TEST_F(MesgItemsTest, HugeHeaderLinesAreDecodedOnlyAsFarAsAListShows) {
  // A 1 MB subject of UTF-8 "aé" and a 1 MB To line: decoding them whole
  // costs many times their size. The cut falls inside a UTF-8 sequence and
  // must not turn the subject into legacy code page letters.
  std::string subject, to;
  while (subject.size() < (1u << 20)) subject += "a\xC3\xA9";
  while (to.size() < (1u << 20)) to += "Bob <bob@y.org>, ";
  TMimeMessage message;
  message.Parse("Subject: " + subject + "\r\nTo: " + to + "\r\n\r\nb", true);
  TMesgItems items;
  TTextMesgItem item(&items, "");
  item.FillFromMessage(message);
  // The subject is cut to at most 64 KiB but more than 60 KiB, and its first two "aé" sequences
  // must survive unchanged.
  EXPECT_LE(item.Subject().size(), 64u * 1024);
  EXPECT_GT(item.Subject().size(), 60u * 1024);
  EXPECT_EQ(item.Subject().substr(0, 6),
            "a\xC3\xA9"
            "a\xC3\xA9");
  EXPECT_EQ(item.Subject().find("\xC3\x83"), std::string::npos) << "read as windows-1251";
  // Even from a 1 MB To line, only the first recipient's name and address are taken.
  EXPECT_EQ(item.ToRealName(), "Bob");
  EXPECT_EQ(item.ToEmail(), "bob@y.org");
}

// The seven texts share one block: setting one keeps the others, also when
// the new text is read from the block being replaced.
TEST_F(MesgItemsTest, TextsSetApartKeepEachOther) {
  TMesgItems items;
  TTextMesgItem item(&items, "");
  EXPECT_EQ(item.Subject(), "");
  item.SetFromRealName("Ann");
  item.SetToEmail("bob@y.org");
  item.SetSubject("hello");
  // The argument refers into the same shared block that the setter rewrites, so the setter must
  // read it before replacing the block.
  item.SetReferences(item.Subject());
  // "Ann".substr(1) gives "nn", the MsgId checked below.
  item.SetMsgId(item.FromRealName().substr(1));
  // Setting a field to empty must leave the other six untouched.
  item.SetFromRealName("");
  EXPECT_EQ(item.Subject(), "hello");
  EXPECT_EQ(item.FromRealName(), "");
  EXPECT_EQ(item.ToRealName(), "");
  EXPECT_EQ(item.FromEMail(), "");
  EXPECT_EQ(item.ToEmail(), "bob@y.org");
  EXPECT_EQ(item.MsgId(), "nn");
  EXPECT_EQ(item.References(), "hello");
  // ClearFields empties every text field; ToEmail, set earlier, shows it.
  item.ClearFields();
  EXPECT_EQ(item.ToEmail(), "");
}

TEST_F(MesgItemsTest, FileNameTurnsReplyMarksIntoWordsAndCleans) {
  TMesgItems items;
  TTextMesgItem item(&items, "");
  item.SetSubject("RE: Re:plan a/b?");
  // Traced: the text is lowercased, and each colon becomes a space, so "RE: " turns into "re  "
  // with two spaces and "Re:plan" into "re plan". The '/' and '?' in "a/b?" each become '_'.
  EXPECT_EQ(item.GetFileName(), "re  re plan a_b_");
  item.SetSubject("");
  EXPECT_EQ(item.GetFileName(), "");
}

// The rest of the tests add items through the collection.
TTextMesgItem* NewItem(TMesgItems& items, TMesgFlags flags = 0, std::string text = {}) {
  auto* item = new TTextMesgItem(&items, std::move(text));
  item->Flags = flags;
  return item;
}

// Inserts is how many items are added. FirstBatches is how often "post 1383" must appear.
// StatusNotices is how often both "post 1391" and a "post count" event must appear.
struct TBatchCase {
  std::string Name;
  int Inserts;
  int FirstBatches;
  int StatusNotices;
};

class InsertBatching : public MesgItemsTest, public ::testing::WithParamInterface<TBatchCase> {};

TEST_P(InsertBatching, TellsTheViewEvery129Inserts) {
  TMesgItems items;
  // The recording view attaches to the collection's view. Take returns the events recorded since
  // the last call.
  TRecordingView view(items.View());
  // A loading thread: counts are posted, and the yield is taken.
  std::thread([&] {
    for (int i = 0; i < GetParam().Inserts; ++i) items.Add(NewItem(items));
  }).join();
  int firstBatches = 0, statusNotices = 0;
  Events counts;
  for (const std::string& e : view.Take()) {
    if (e == "post 1383") ++firstBatches;
    if (e == "post 1391") ++statusNotices;
    // rfind with position 0 is a prefix test: it matches "post count" followed by any number.
    if (e.rfind("post count", 0) == 0) counts.push_back(e);
  }
  EXPECT_EQ(firstBatches, GetParam().FirstBatches);
  EXPECT_EQ(statusNotices, GetParam().StatusNotices);
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(GetParam().StatusNotices));
  if (!counts.empty()) {
    EXPECT_EQ(counts.front(), "post count 129");
  }
}

// 128 inserts post nothing. 129 post one of each. 258 post two status notices and two counts but
// only one "post 1383". In every row the first count reads 129.
INSTANTIATE_TEST_SUITE_P(Cases, InsertBatching,
                         ::testing::Values(TBatchCase{"Below", 128, 0, 0},
                                           TBatchCase{"OneBatch", 129, 1, 1},
                                           TBatchCase{"TwoBatches", 258, 1, 2}),
                         test::ByName());

TEST_F(MesgItemsTest, ALoadIntoAFilledListIsNoFirstBatch) {
  TMesgItems items;
  items.Add(NewItem(items));
  // The counter restarts while the list already holds an item, so the 129 inserts below never post
  // "post 1383".
  items.ResetInsertCounter();
  TRecordingView view(items.View());
  for (int i = 0; i < 129; ++i) items.Add(NewItem(items));
  for (const std::string& e : view.Take()) EXPECT_NE(e, "post 1383");
}

TEST_F(MesgItemsTest, FlagCountersFollowInsertsRecountAndClear) {
  TMesgItems items;
  items.Add(NewItem(items, mfSeen | mfAttachment));
  items.Add(NewItem(items, mfFlagged));
  items.Add(NewItem(items, mfSeen | mfDraft | mfAnswered));
  auto counts = [&] {
    std::vector<int> out;
    for (int c = 0; c < static_cast<int>(TFlagCounter::Count_); ++c)
      out.push_back(items.FlagCount(static_cast<TFlagCounter>(c)));
    return out;
  };
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 2, 1}));
  // The flag is changed directly on the item, and the expected counts below reflect it only after
  // Recount.
  items.ItemAt(1)->Flags |= mfSeen;
  items.DeleteMessage(0);
  // Index 5 is past the end; the call is ignored and the count stays 2.
  items.DeleteMessage(5);  // out of range: nothing
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Recount(), 0);
  EXPECT_EQ(counts(), (std::vector<int>{0, 1, 1, 1, 2, 0}));
  items.Clear();
  // Clear brings all six counters to zero.
  EXPECT_EQ(counts(), (std::vector<int>(6, 0)));
}

// Error may be null. Handled is what HandleLoadError returns, and Status is the status text it
// must leave.
struct TErrorCase {
  std::string Name;
  std::exception_ptr Error;
  bool Handled;
  std::u16string Status;
};

class HandleLoadError : public MesgItemsTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(HandleLoadError, MapsStreamErrorsToTheErrorTexts) {
  TMesgItems items;
  TRecordingView view(items.View());
  EXPECT_EQ(items.HandleLoadError(GetParam().Error), GetParam().Handled);
  EXPECT_EQ(items.StatusText(), GetParam().Status);
  // Only a handled error posts an event, exactly one; an unhandled one posts nothing.
  EXPECT_EQ(view.Take(), GetParam().Handled ? Events{"post 1388"} : Events{});
}

std::exception_ptr StreamError(TStreamErrorKind kind) {
  return std::make_exception_ptr(EStreamError(kind, "/m/x.eml"));
}

// Parsing an empty text in full mode is expected to throw. Whatever it throws must map to the
// damaged-file text. If nothing were thrown, the null result would fail the row's Handled check.
std::exception_ptr ParseFailure() {
  try {
    TMimeMessage message;
    message.Parse("", false, "empty.eml");
  } catch (...) {
    return std::current_exception();
  }
  return {};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleLoadError,
    ::testing::Values(
        TErrorCase{"Stream", StreamError(TStreamErrorKind::Stream), true,
                   u"The file is damaged or of another kind"},
        TErrorCase{"CannotOpen", StreamError(TStreamErrorKind::CannotOpen), true,
                   u"The file cannot be opened"},
        TErrorCase{"CannotCreate", StreamError(TStreamErrorKind::CannotCreate), true,
                   u"The file cannot be created"},
        TErrorCase{"Read", StreamError(TStreamErrorKind::Read), true, u"The file cannot be read"},
        TErrorCase{"Write", StreamError(TStreamErrorKind::Write), true,
                   u"The file cannot be written"},
        TErrorCase{"IniFile", StreamError(TStreamErrorKind::IniFile), true,
                   u"The settings file cannot be read or saved"},
        // A message too large to hold is left out for what it is, not
        // blamed on the file.
        TErrorCase{"OutOfMemory", StreamError(TStreamErrorKind::OutOfMemory), true,
                   u"There is not enough memory"},
        TErrorCase{"UnparsableMessage", ParseFailure(), true,
                   u"The file is damaged or of another kind"},
        TErrorCase{"OtherException", std::make_exception_ptr(std::logic_error("bug")), false, u""},
        TErrorCase{"Nothing", nullptr, false, u""}),
    test::ByName());

TEST_F(MesgItemsTest, TheDefaultStoreRefusesDropsAndKeepsItsItems) {
  TMesgItems items;
  items.Add(NewItem(items));
  try {
    // The call must throw EDropRefused. The item added before it must still be in the list
    // afterwards.
    items.QueryDropTarget();
    FAIL() << "no refusal";
  } catch (const EDropRefused& e) {
    EXPECT_STREQ(e.what(), "Message Items not support drop and paste from clipboard operations");
  }
  EXPECT_EQ(items.Count(), 1);
}

TEST_F(MesgItemsTest, LoadMessageKeepsDotLinesAndDropsEncodedCarriageReturns) {
  const std::string text =
      "Subject: dots\r\nContent-Type: text/plain\r\n"
      "Content-Transfer-Encoding: Quoted-Printable\r\n\r\n"
      "one\r\n.\r\n.\r\nline=0D\r\nlast=0d\r\nend\r\n";
  TMesgItems items;
  TTextMesgItem item(&items, text);
  TMimeMessage message;
  // A full load keeps lone "." lines as text. It drops the carriage returns encoded as "=0D" and
  // "=0d" under quoted-printable, leaving "line" and "last".
  item.LoadMessage(message, false);
  EXPECT_EQ(message.BodyLines(),
            (std::vector<std::string>{"one", ".", ".", "line", "last", "end"}));
  // Reloading the same message headers only leaves BodyLines empty, so a load replaces the earlier
  // body rather than adding to it.
  item.LoadMessage(message, true);
  EXPECT_EQ(message.RawSubject(), "dots");
  EXPECT_TRUE(message.BodyLines().empty());
  // Not quoted-printable: "=0D" is text.
  TTextMesgItem plain(&items, "Subject: plain\r\n\r\nx=0D\r\n=0d\r\n=\r\n=0");
  plain.LoadMessage(message, false);
  EXPECT_EQ(message.BodyLines(), (std::vector<std::string>{"x=0D", "=0d", "=", "=0"}));
}

// Orders items by a plain byte comparison of Subject. Subjects joins the subjects in list order,
// so one-letter subjects read as one string.
class TBySubject : public TMesgItems {
 public:
  int CompareItems(const TSyncItem* a, const TSyncItem* b) const override {
    return static_cast<const TMesgItem*>(a)->Subject().compare(
        static_cast<const TMesgItem*>(b)->Subject());
  }
  std::string Subjects() const {
    std::string order;
    for (int i = 0; i < Count(); ++i) order += ItemAt(i)->Subject();
    return order;
  }
};

TEST_F(MesgItemsTest, AddSortedPlacesByTheCollectionsOrder) {
  TBySubject items;
  // Added as m, c, x, a; AddSorted must place each one, giving "acmx".
  for (const char* s : {"m", "c", "x", "a"}) {
    TTextMesgItem* item = NewItem(items);
    item->SetSubject(s);
    items.AddSorted(item);
  }
  EXPECT_EQ(items.Subjects(), "acmx");
}

// An item changed in place moves only when the change put it out of the
// order: among equals it keeps its place, where Reposition would move it
// after them.
TEST_F(MesgItemsTest, KeepInOrderMovesAChangedItemOnlyOutOfTheOrder) {
  struct TCase {
    const char* Subject;  // of the item that was "c"
    std::int32_t Index;
    const char* Order;
  };
  // "d" still fits between a and m, so it stays at 1. "m" ties with its right neighbour and keeps
  // its place before it. "y" moves past x to index 3. "0" sorts before "a" by byte value, so it
  // moves to index 0.
  for (const TCase& c : {TCase{"d", 1, "admx"}, TCase{"m", 1, "ammx"}, TCase{"y", 3, "amxy"},
                         TCase{"0", 0, "0amx"}}) {
    TBySubject items;
    TTextMesgItem* changed = nullptr;
    for (const char* s : {"a", "c", "m", "x"}) {
      TTextMesgItem* item = NewItem(items);
      item->SetSubject(s);
      items.AddSorted(item);
      if (*s == 'c') changed = item;
    }
    changed->SetSubject(c.Subject);
    EXPECT_EQ(items.KeepInOrder(changed), c.Index) << c.Subject;
    EXPECT_EQ(items.Subjects(), c.Order) << c.Subject;
  }
}

TEST_F(MesgItemsTest, KeepInOrderLeavesAnItemNotInTheList) {
  TBySubject items, other;
  for (const char* s : {"m", "x"}) {
    TTextMesgItem* item = NewItem(items);
    item->SetSubject(s);
    items.AddSorted(item);
  }
  TTextMesgItem* foreign = NewItem(other);
  foreign->SetSubject("a");
  other.AddSorted(foreign);
  // The item belongs to another collection, so the call returns -1 and changes nothing.
  EXPECT_EQ(items.KeepInOrder(foreign), -1);
  // The test relies on the acquired reference keeping the item usable after Delete. A deleted item
  // is not found, so the list keeps only "m".
  TItemRef<TMesgItem> removed(static_cast<TMesgItem*>(items.AcquireItem(1)));
  items.Delete(1);
  removed->SetSubject("a");
  EXPECT_EQ(items.KeepInOrder(removed.get()), -1);
  EXPECT_EQ(items.Subjects(), "m");
}

// 300 items loaded on a thread: merged in batches of 129 and 129 (the list
// is still short), the last 42 only when flushed; each merge is one insert
// batch for the view. Items still waiting go with a Clear.
TEST_F(MesgItemsTest, LoadedItemsJoinInSortedBatches) {
  TBySubject items;
  TRecordingView view(items.View());
  std::string subjects;
  // Because 7 and 26 share no factor, 'a' + (i*7)%26 cycles through all 26 letters. The 300
  // subjects therefore contain many ties.
  for (int i = 0; i < 300; ++i) subjects += static_cast<char>('a' + (i * 7) % 26);
  std::thread([&] {
    for (int i = 0; i < 300; ++i) {
      // Item i is seen when i%3 is 0, which gives 100 seen and 200 unseen among 0..299.
      auto item = std::unique_ptr<TTextMesgItem>(NewItem(items, i % 3 == 0 ? mfSeen : 0));
      item->SetSubject(subjects.substr(static_cast<std::size_t>(i), 1));
      items.AddLoaded(std::move(item));
    }
    // Two merges of 129 items each have run (258 items), and 42 items are still waiting for the
    // flush.
    EXPECT_EQ(items.Count(), 258);
    items.FlushLoaded();
  }).join();
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(items.Subjects(), subjects);
  EXPECT_EQ(items.FlagCount(TFlagCounter::Seen), 100);
  EXPECT_EQ(items.FlagCount(TFlagCounter::Unseen), 200);
  Events notices;
  for (const std::string& e : view.Take())
    if (e == "post 1383" || e == "post 1391" || e.rfind("post count", 0) == 0) notices.push_back(e);
  // The flush of the last 42 items adds no event matching this filter.
  EXPECT_EQ(notices,
            (Events{"post count 129", "post 1383", "post 1391", "post count 258", "post 1391"}));

  for (int i = 0; i < 5; ++i) items.AddLoaded(std::unique_ptr<TTextMesgItem>(NewItem(items)));
  items.Clear();
  // The five items waiting when Clear runs are discarded, so the later flush adds nothing.
  items.FlushLoaded();
  EXPECT_EQ(items.Count(), 0);
}

TEST_F(MesgItemsTest, SaveToFileWritesTheStoredBytesAndEncodeWritesTheMessage) {
  const std::string path = ::testing::TempDir() + "mesg_item.eml";
  TMesgItems items;
  TTextMesgItem item(&items, "Subject: a\r\n\r\nbody\r\n");
  // Writes the item's stored text as bytes, which LoadFromFile reads back as a message with
  // subject "a".
  item.SaveToFile(path);
  TFastMemoryStream back;
  TMimeMessage message;
  message.LoadFromFile(path, false);
  EXPECT_EQ(message.RawSubject(), "a");
  // Encoding this simple message reproduces the stored bytes exactly.
  items.EncodeMessage(&message, &back);
  EXPECT_EQ(back.ToString(), "Subject: a\r\n\r\nbody\r\n");
  // A null message must be accepted without throwing.
  items.EncodeMessage(nullptr, &back);
  // A path in a missing directory must raise EStreamError.
  EXPECT_THROW(item.SaveToFile("/nonexistent-dir/x.eml"), EStreamError);
}

}  // namespace
}  // namespace quenby
