/*
 * Checks how two mail items compare under each sort mode and column, how a collection sorts and
 * keeps ties in place, the columns' names, captions and cell texts, the editable list of shown
 * columns with its index errors, and how that list is written to and read from an ini section. The
 * order cases build two items with fill functions and put them in one TMesgItems, so every
 * comparison goes through the collection's CompareItems under the order just set. The list tests
 * start from the same three defaults, so the expected available columns, indexes and fallbacks
 * follow from that start.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TempDir.h"
#include "TestMesgItems.h"
#include "TestNames.h"
#include "model/mail/MailColumns.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "settings/GlobStrings.h"
#include "settings/IniFiler.h"
#include "text/CharsetConvert.h"

namespace quenby {
namespace {

using test::TTextMesgItem;
using TFill = std::function<void(TMesgItem&)>;

// ---- The order of two items ----

struct TOrderCase {
  // Labels the case in test names and in the output printed by PrintTo.
  std::string Name;
  // The order tried ascending; the test then flips InvertSort itself, so no case needs an inverted
  // copy.
  TMesgSortOrder Order;
  // A fills the first item and B the second; any field a case does not set is left as the item was
  // made, equal on both sides.
  TFill A, B;
  // Only the sign is checked, so -1 stands for any negative result and 1 for any positive one.
  int Sign;  // of CompareItems(a, b), ascending
  friend void PrintTo(const TOrderCase& c, std::ostream* os) { *os << c.Name; }
};

// A columns-mode order, ascending, comparing the listed columns in the order given.
TMesgSortOrder ByColumns(std::vector<TMailColumnType> columns) {
  return {msColumns, false, std::move(columns)};
}
// An order by a named mode alone, ascending, with an empty column list.
TMesgSortOrder By(TMessageSort sort) {
  return {sort, false, {}};
}

class CompareItemsTable : public ::testing::TestWithParam<TOrderCase> {};

// Each case fills only the fields it compares; the rest are equal. The
// items are in a collection, so subjects compare by their keys.
TEST_P(CompareItemsTable, AscendingAndInverted) {
  // Both items are added before the order is set, so the comparison works on items the collection
  // holds, where subjects compare by their keys.
  const TOrderCase& c = GetParam();
  TMesgItems items;
  auto* a = new TTextMesgItem(&items, "");
  auto* b = new TTextMesgItem(&items, "");
  c.A(*a);
  c.B(*b);
  items.Add(a);
  items.Add(b);
  // Maps any int to -1, 0 or 1, as (r > 0) - (r < 0): 37 gives 1 - 0 = 1 and -5 gives 0 - 1 = -1.
  const auto sign = [](int r) { return (r > 0) - (r < 0); };
  items.SetSortOrder(c.Order);
  EXPECT_EQ(sign(items.CompareItems(a, b)), c.Sign);
  // Swapping the arguments must flip the sign; a tie stays 0 both ways.
  EXPECT_EQ(sign(items.CompareItems(b, a)), -c.Sign);
  // The same order with InvertSort set must reverse the ascending sign, and a 0 case must stay 0.
  TMesgSortOrder inverted = c.Order;
  inverted.InvertSort = true;
  items.SetSortOrder(inverted);
  EXPECT_EQ(sign(items.CompareItems(a, b)), -c.Sign);
}

// The lambda keeps its own copy of s, so it still holds the text when the case runs later.
TFill Subject(std::string s) {
  return [s](TMesgItem& m) { m.SetSubject(s); };
}
// set is a pointer to one of TMesgItem's string_view setters; the std::string kept in the lambda
// outlives the view passed during the call.
TFill Field(void (TMesgItem::*set)(std::string_view), std::string s) {
  return [set, s](TMesgItem& m) { (m.*set)(s); };
}
TFill Sent(TDateTime d) {
  return [d](TMesgItem& m) { m.DateSent = d; };
}
// Replaces the whole flag set, so a case names every flag it wants at once.
TFill Flags(TMesgFlags f) {
  return [f](TMesgItem& m) { m.Flags = f; };
}
// Runs x and then y on the same item; if both touch one field, y's value is the one kept.
TFill Both(TFill x, TFill y) {
  return [x, y](TMesgItem& m) {
    x(m);
    y(m);
  };
}
// Leaves the item as it was made; the flag cases set a flag on one side and nothing on the other.
const TFill kNothing = [](TMesgItem&) {};

// Flag columns differ in direction: seen and answered items come before the ones without, while
// attachment, draft and flagged items come after. An empty column list falls back to the date
// sent, and the named modes break ties on later fields: FromNameThenAddress is decided by "b@x"
// after "A@x" ignoring case, and ToNameThenAddressThenDate reaches the dates because "a@x" and
// "A@x" are equal. Test names come from test::ByName.
INSTANTIATE_TEST_SUITE_P(
    Columns, CompareItemsTable,
    ::testing::Values(
        TOrderCase{"Subject", ByColumns({mcSubject}), Subject("apple"), Subject("Banana"), -1},
        TOrderCase{"SubjectReplyAfterOriginal", ByColumns({mcSubject}), Subject("Re: hello"),
                   Subject("hello"), 1},
        // Byte order would put "Carl" first.
        TOrderCase{"FromRealNameByCollation", ByColumns({mcFromRealName}),
                   Field(&TMesgItem::SetFromRealName, "bob"),
                   Field(&TMesgItem::SetFromRealName, "Carl"), -1},
        TOrderCase{"FromRealNameCaseCounts", ByColumns({mcFromRealName}),
                   Field(&TMesgItem::SetFromRealName, "anna"),
                   Field(&TMesgItem::SetFromRealName, "Anna"), -1},
        // Byte order would put "B" first.
        TOrderCase{"FromEmailIgnoringCase", ByColumns({mcFromEmail}),
                   Field(&TMesgItem::SetFromEMail, "B@x"), Field(&TMesgItem::SetFromEMail, "a@x"),
                   1},
        TOrderCase{"FromEmailCaseOnlyIsEqual", ByColumns({mcFromEmail}),
                   Field(&TMesgItem::SetFromEMail, "Ab@x"), Field(&TMesgItem::SetFromEMail, "aB@x"),
                   0},
        TOrderCase{"ToRealName", ByColumns({mcToRealName}), Field(&TMesgItem::SetToRealName, "bob"),
                   Field(&TMesgItem::SetToRealName, "Carl"), -1},
        TOrderCase{"ToEmail", ByColumns({mcToEmail}), Field(&TMesgItem::SetToEmail, "Z@x"),
                   Field(&TMesgItem::SetToEmail, "y@x"), 1},
        TOrderCase{"DateSentOlderFirst", ByColumns({mcDateSent}), Sent(40000.5), Sent(40001), -1},
        TOrderCase{"DateReceivedOlderFirst", ByColumns({mcDateReceived}),
                   [](TMesgItem& m) { m.DateReceived = 40002; },
                   [](TMesgItem& m) { m.DateReceived = 40001; }, 1},
        // Numbers, not texts: "10" would sort before "9".
        TOrderCase{"SizeSmallerFirst", ByColumns({mcSize}), [](TMesgItem& m) { m.Size = 9; },
                   [](TMesgItem& m) { m.Size = 10; }, -1},
        TOrderCase{"PriorityLowestFirst", ByColumns({mcPriority}),
                   [](TMesgItem& m) { m.Priority = mpLowest; },
                   [](TMesgItem& m) { m.Priority = mpHighest; }, -1},
        TOrderCase{"AttachmentWithoutFirst", ByColumns({mcAttachment}), kNothing,
                   Flags(mfAttachment), -1},
        TOrderCase{"SeenReadFirst", ByColumns({mcSeen}), Flags(mfSeen), kNothing, -1},
        TOrderCase{"DraftWithoutFirst", ByColumns({mcDraft}), Flags(mfDraft), kNothing, 1},
        TOrderCase{"AnsweredWithFirst", ByColumns({mcAnswered}), Flags(mfAnswered), kNothing, -1},
        TOrderCase{"FlaggedWithoutFirst", ByColumns({mcFlagged}), kNothing, Flags(mfFlagged), -1},
        // Only the flag asked for counts.
        TOrderCase{"SeenIgnoresOtherFlags", ByColumns({mcSeen}), Flags(mfSeen | mfFlagged),
                   Flags(mfSeen | mfDraft), 0},
        TOrderCase{"ColumnsInDisplayOrder", ByColumns({mcSize, mcSubject}),
                   Both(Subject("b"), [](TMesgItem& m) { m.Size = 1; }),
                   Both(Subject("a"), [](TMesgItem& m) { m.Size = 2; }), -1},
        TOrderCase{"LaterColumnOnATie", ByColumns({mcSize, mcSubject}), Subject("b"), Subject("a"),
                   1},
        TOrderCase{"NoColumnsIsDateSent", ByColumns({}), Both(Subject("z"), Sent(1)),
                   Both(Subject("a"), Sent(2)), -1},
        TOrderCase{"EqualSubjectsByDateSent", By(msSubject), Both(Subject("Re: x"), Sent(3)),
                   Both(Subject("Re: x"), Sent(2)), 1},
        TOrderCase{"SubjectBeforeDateSent", By(msSubject), Both(Subject("a"), Sent(3)),
                   Both(Subject("b"), Sent(2)), -1},
        TOrderCase{
            "FromNameThenAddress", By(msFrom),
            Both(Field(&TMesgItem::SetFromRealName, "Ann"), Field(&TMesgItem::SetFromEMail, "b@x")),
            Both(Field(&TMesgItem::SetFromRealName, "Ann"), Field(&TMesgItem::SetFromEMail, "A@x")),
            1},
        TOrderCase{"ToNameThenAddressThenDate", By(msTo),
                   Both(Field(&TMesgItem::SetToEmail, "a@x"), Sent(1)),
                   Both(Field(&TMesgItem::SetToEmail, "A@x"), Sent(2)), -1},
        TOrderCase{"DateSentMode", By(msDateSent), Both(Subject("z"), Sent(1)),
                   Both(Subject("a"), Sent(2)), -1},
        TOrderCase{"DateReceivedMode", By(msDateReceived),
                   Both(Sent(1), [](TMesgItem& m) { m.DateReceived = 9; }),
                   Both(Sent(2), [](TMesgItem& m) { m.DateReceived = 8; }), 1},
        TOrderCase{"AllEqualStaysATie", By(msSubject), Subject("s"), Subject("s"), 0}),
    test::ByName());

// ---- Sorting a collection ----

std::string Subjects(const TMesgItems& items) {
  // Gives each subject followed by a comma, so four items yield "a,Re: b,c,d," and an empty
  // collection "".
  std::string out;
  // append returns the string itself, so the "+=" puts the comma after the subject just added.
  for (std::int32_t i = 0; i < items.Count(); ++i) out.append(items.ItemAt(i)->Subject()) += ",";
  return out;
}

// AddSorted places each new item by the current order; "Re: b" landing between "a" and "c" shows
// the reply prefix does not count.
TEST(MesgItemsOrder, ResortAndAddSortedFollowTheOrderAndSubjectsSetLater) {
  TMesgItems items;
  for (const char* s : {"d", "Re: b", "c", "a"}) {
    auto* item = new TTextMesgItem(&items, "");
    item->SetSubject(s);
    items.AddSorted(item);
  }
  EXPECT_EQ(Subjects(items), "a,Re: b,c,d,");
  // A subject changed in place after the item was keyed: the resort keys
  // it again instead of ordering it by the old subject.
  items.ItemAt(0)->SetSubject("e");
  items.Resort();
  EXPECT_EQ(Subjects(items), "Re: b,c,d,e,");
  // Inverting the subject order and re-sorting reverses the whole list.
  items.SetSortOrder({msSubject, true, {}});
  items.Resort();
  EXPECT_EQ(Subjects(items), "e,d,c,Re: b,");
}

// Forty items alternate between two subjects and carry their insertion number as text, so a stable
// re-sort must leave each subject's numbers ascending.
TEST(MesgItemsOrder, EqualItemsKeepTheirOrderInAResort) {
  TMesgItems items;
  for (int i = 0; i < 40; ++i) {
    auto* item = new TTextMesgItem(&items, std::to_string(i));
    item->SetSubject(i % 2 ? "same" : "other");
    items.Add(item);
  }
  items.Resort();
  // Equal subjects sit next to each other after the sort, so checking neighbour pairs covers every
  // pair inside a run.
  for (std::int32_t i = 1; i < items.Count(); ++i) {
    const auto* prev = static_cast<const TTextMesgItem*>(items.ItemAt(i - 1));
    const auto* next = static_cast<const TTextMesgItem*>(items.ItemAt(i));
    if (prev->Subject() == next->Subject()) {
      EXPECT_LT(std::stoi(prev->Text), std::stoi(next->Text));
    }
  }
}

// ---- Names, captions, texts ----

TEST(MailColumnNames, RoundTripIgnoringCase) {
  // Every type from 0 up to kMailColumnCount - 1 must map to its name and back, first as written
  // and then in capitals.
  for (int i = 0; i < kMailColumnCount; ++i) {
    const auto type = static_cast<TMailColumnType>(i);
    std::string name(MailColumnName(type));
    EXPECT_EQ(MailColumnFromName(name), type);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(MailColumnFromName(name), type) << name;
  }
  // An unknown name and an empty one both give no type at all.
  EXPECT_EQ(MailColumnFromName("mcNothing"), std::nullopt);
  EXPECT_EQ(MailColumnFromName(""), std::nullopt);
}

TEST(MailColumnTexts, FieldsDatesAndFlags) {
  // Loads the English language file, which the caption checks below depend on.
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
  TMesgItems items;
  TTextMesgItem item(&items, "");
  item.SetSubject("Hello");
  item.SetFromEMail("a@b");
  item.Size = 1234;
  // Seen, flagged and highest priority are set so the flag columns below have something to show,
  // yet their text is still empty.
  item.Flags = mfSeen | mfFlagged;
  item.Priority = mpHighest;
  item.DateReceived = 40000.75;
  EXPECT_EQ(MailColumnText(item, mcSubject, ddDateAndTime), "Hello");
  EXPECT_EQ(MailColumnText(item, mcFromEmail, ddDateAndTime), "a@b");
  EXPECT_EQ(MailColumnText(item, mcSize, ddDateAndTime), "1234");
  // Each detail mode is tried: the unset date sent gives an empty text, and the received date
  // gives the same text as MesgDateToStr converted to UTF-8.
  for (const TDateTimeDetails details : {ddDateAndTime, ddOnlyDate, ddOnlyTime}) {
    EXPECT_EQ(MailColumnText(item, mcDateSent, details), "");
    EXPECT_EQ(MailColumnText(item, mcDateReceived, details),
              WideToUtf8(MesgDateToStr(details, item.DateReceived)));
    // Every column from mcPriority to the last type gives no text, whatever the item's flags or
    // priority.
    for (int flag = mcPriority; flag < kMailColumnCount; ++flag)
      EXPECT_EQ(MailColumnText(item, static_cast<TMailColumnType>(flag), details), "");
  }
  // Captions are UTF-16 texts from the loaded language.
  EXPECT_EQ(MailColumnCaption(mcFromEmail), u"From address");
  EXPECT_EQ(MailColumnCaption(mcSeen), u"Read");
  // Sets the global strings to null once the captions are checked, so the loaded language is not
  // left in place for later tests.
  SetGlobStrings(nullptr);
}

// ---- The column list ----

std::vector<TMailColumnType> Defaults() {
  return {mcSubject, mcFromRealName, mcFromEmail};
}

// Builds a list by adding each type in turn, so the list holds them in the order given.
TMailColumnsList ListOf(const std::vector<TMailColumnType>& types) {
  TMailColumnsList list;
  for (const TMailColumnType type : types) list.AddColumn(type);
  return list;
}

// With three of the fourteen types shown, eleven are available, listed in type order and skipping
// shown ones: the first is mcToRealName and the last mcFlagged.
TEST(MailColumnsList, InsertMovesAShownTypeAndAvailableSkipsShownOnes) {
  TMailColumnsList list = ListOf(Defaults());
  EXPECT_EQ(list.AvailableCount(), 11);
  EXPECT_EQ(list.AvailableColumn(0), mcToRealName);
  EXPECT_EQ(list.AvailableColumn(10), mcFlagged);
  // Adding a type already shown adds nothing and returns where it already stands.
  EXPECT_EQ(list.AddColumn(mcFromRealName), 1);  // already shown: its place
  // Inserting a shown type moves it: mcFromEmail leaves index 2 and goes to the front.
  list.InsertColumn(0, mcFromEmail);
  EXPECT_EQ(list.Types(), (std::vector{mcFromEmail, mcSubject, mcFromRealName}));
  list.InsertColumn(3, mcSubject);  // the old end: appended after its removal
  EXPECT_EQ(list.Types(), (std::vector{mcFromEmail, mcFromRealName, mcSubject}));
  // mcFromRealName already stands at 1, so the list does not change.
  list.InsertColumn(1, mcFromRealName);  // already there
  // Moving index 2 to 0 turns {mcFromEmail, mcFromRealName, mcSubject} into {mcSubject,
  // mcFromEmail, mcFromRealName}.
  list.MoveColumn(2, 0);
  EXPECT_EQ(list.Types(), (std::vector{mcSubject, mcFromEmail, mcFromRealName}));
  // Appends the first available type and returns its new index, 3.
  EXPECT_EQ(list.AddFirstAvailable(), 3);
  EXPECT_EQ(list.ColumnTypes(3), mcToRealName);
  // Deleting index 1 removes mcFromEmail, which then heads the available list again.
  list.DeleteColumn(1);
  EXPECT_EQ(list.IndexOfColumn(mcFromEmail), -1);
  EXPECT_EQ(list.AvailableColumn(0), mcFromEmail);
  while (list.CanAdd()) list.AddFirstAvailable();
  EXPECT_EQ(list.ColumnCount(), kMailColumnCount);
  EXPECT_EQ(list.AvailableCount(), 0);
}

TEST(MailColumnsList, TheLastColumnCannotBeDeleted) {
  TMailColumnsList list = ListOf({mcSubject, mcSize});
  // Index 2 is past the end of a two-column list, so it cannot be deleted.
  EXPECT_TRUE(list.CanDelete(1));
  EXPECT_FALSE(list.CanDelete(2));
  list.DeleteColumn(1);
  // Once a single column is left, it cannot be deleted.
  EXPECT_FALSE(list.CanDelete(0));
  EXPECT_EQ(list.GetText(0), MailColumnCaption(mcSubject));
  EXPECT_TRUE(TMailColumnsList::Supports(0));   // add
  EXPECT_TRUE(TMailColumnsList::Supports(3));   // move up
  EXPECT_FALSE(TMailColumnsList::Supports(4));  // load
  EXPECT_FALSE(TMailColumnsList::Supports(8));  // properties
}

// Call makes one out-of-range call on the default list; Index is the bad index the error must
// report.
struct TIndexCase {
  std::string Name;
  std::function<void(TMailColumnsList&)> Call;
  std::int64_t Index;
  friend void PrintTo(const TIndexCase& c, std::ostream* os) { *os << c.Name; }
};

class ColumnIndexErrors : public ::testing::TestWithParam<TIndexCase> {};

TEST_P(ColumnIndexErrors, RaiseTheListIndexError) {
  TMailColumnsList list = ListOf(Defaults());
  // Only EListError is caught; any other exception leaves the test as a failure, and FAIL is
  // reached only if nothing was thrown.
  try {
    GetParam().Call(list);
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Index(), GetParam().Index);
    EXPECT_EQ(std::string(e.what()),
              "List index out of bounds (" + std::to_string(GetParam().Index) + ")");
  }
  // A call that throws must leave the list as it was.
  EXPECT_EQ(list.Types(), Defaults());
}

// Insert accepts 0 to the count, so 3 would be valid and 4 is not; a move target must be an
// existing place, so 3 fails. The available count is 11, so 11 is past it, and 14 is no type since
// types run from 0 to 13.
INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnIndexErrors,
    ::testing::Values(
        TIndexCase{"ColumnTypesPastTheEnd", [](TMailColumnsList& l) { l.ColumnTypes(3); }, 3},
        TIndexCase{"InsertBeyondTheEnd", [](TMailColumnsList& l) { l.InsertColumn(4, mcSize); }, 4},
        TIndexCase{"InsertNegative", [](TMailColumnsList& l) { l.InsertColumn(-1, mcSize); }, -1},
        TIndexCase{"MoveToTheEnd", [](TMailColumnsList& l) { l.MoveColumn(0, 3); }, 3},
        TIndexCase{"MoveFromNegative", [](TMailColumnsList& l) { l.MoveColumn(-2, 0); }, -2},
        TIndexCase{"Delete", [](TMailColumnsList& l) { l.DeleteColumn(3); }, 3},
        TIndexCase{"AvailablePastTheCount", [](TMailColumnsList& l) { l.AvailableColumn(11); }, 11},
        TIndexCase{"NoTypeOfThatNumber",
                   [](TMailColumnsList& l) { l.AddColumn(static_cast<TMailColumnType>(14)); }, 14}),
    test::ByName());

// ---- Persistence ----

class ColumnsIni : public ::testing::Test {
 protected:
  // Writes one [List] section and reads it into a list that starts from the defaults, so a section
  // that yields no column leaves the three defaults in place.
  TMailColumnsList Read(const std::string& section) {
    test::WriteAll(Dir / "o.ini", "[List]\n" + section);
    TIniFiler filer(Dir / "o.ini");
    filer.SetSection("List");
    TMailColumnsList list = ListOf(Defaults());
    filer.ReadProperties(&list);
    return list;
  }
  test::TTempDir Dir;
};

TEST_F(ColumnsIni, WrittenColumnsReadBackExactly) {
  {
    TIniFiler filer(Dir / "o.ini");
    filer.SetSection("List");
    TMailColumnsList list = ListOf({mcSubject, mcFromRealName, mcFromEmail, mcToEmail});
    // Writing the four-column list first leaves a Column3 key that the shorter list's write must
    // not keep.
    filer.WriteProperties(&list);  // a longer list first: its extra keys must not come back
    list = ListOf({mcSubject, mcDateSent, mcSize});
    filer.WriteProperties(&list);
    filer.UpdateFile();
  }
  const std::string text = test::ReadAll(Dir / "o.ini");
  // The count and the names are written under 0-based keys, as the Column1 check shows.
  EXPECT_NE(text.find("ColumnsCount=3"), std::string::npos) << text;
  EXPECT_NE(text.find("Column1=mcDateSent"), std::string::npos) << text;
  TIniFiler filer(Dir / "o.ini");
  filer.SetSection("List");
  // Read into an empty list, so the three types can only come from the file.
  TMailColumnsList back;
  filer.ReadProperties(&back);
  EXPECT_EQ(back.Types(), (std::vector{mcSubject, mcDateSent, mcSize}));
}

struct TCorruptCase {
  std::string Name;
  std::string Section;
  std::vector<TMailColumnType> Expected;
  friend void PrintTo(const TCorruptCase& c, std::ostream* os) { *os << c.Name; }
};

// Reuses the fixture's temporary folder and Read while taking a TCorruptCase as its parameter.
class CorruptColumnsIni : public ColumnsIni, public ::testing::WithParamInterface<TCorruptCase> {};

TEST_P(CorruptColumnsIni, GiveAtMostFourteenKnownColumns) {
  const TMailColumnsList list = Read(GetParam().Section);
  EXPECT_EQ(list.Types(), GetParam().Expected);
}

// Writes 15 entries: Column3 holds the unknown name, Columns 0 to 2 hold types 0 to 2, and Column
// i above 3 holds type i - 1, so Column4 is type 3 and Column14 is type 13.
std::string AllFourteenAndAnUnknown() {
  std::string s = "ColumnsCount=15\n";
  for (int i = 0; i < 15; ++i) {
    const std::string name =
        i == 3 ? "mcNoSuchField"
               : std::string(MailColumnName(static_cast<TMailColumnType>(i < 3 ? i : i - 1)));
    s += "Column" + std::to_string(i) + "=" + name + "\n";
  }
  return s;
}

// Lists every type in number order except the one given.
std::vector<TMailColumnType> AllBut(TMailColumnType left) {
  std::vector<TMailColumnType> out;
  for (int i = 0; i < kMailColumnCount; ++i)
    if (i != left) out.push_back(static_cast<TMailColumnType>(i));
  return out;
}

// Names match ignoring case, and a name repeated in another case is kept once; a count above the
// entries present reads only those, and even a count too large for 64 bits still reads Column0. A
// negative or non-numeric count, no count, or only unknown names leave the defaults.
INSTANTIATE_TEST_SUITE_P(
    Columns, CorruptColumnsIni,
    ::testing::Values(
        // Fourteen entries are read; the unknown one is skipped, which
        // leaves the last valid name unread.
        TCorruptCase{"FifteenNamesOneUnknown", AllFourteenAndAnUnknown(), AllBut(mcFlagged)},
        TCorruptCase{"UnknownNameSkipped",
                     "ColumnsCount=3\nColumn0=mcSize\nColumn1=mcBogus\nColumn2=MCSEEN\n",
                     {mcSize, mcSeen}},
        TCorruptCase{
            "RepeatedNameOnce", "ColumnsCount=2\nColumn0=mcSize\nColumn1=mcsize\n", {mcSize}},
        TCorruptCase{"CountOf1000",
                     "ColumnsCount=1000\nColumn0=mcDraft\nColumn1=mcSubject\n",
                     {mcDraft, mcSubject}},
        TCorruptCase{
            "CountBeyond64Bits", "ColumnsCount=99999999999999999999\nColumn0=mcDraft\n", {mcDraft}},
        TCorruptCase{"NegativeCount", "ColumnsCount=-1\nColumn0=mcDraft\n", Defaults()},
        TCorruptCase{"CountNotANumber", "ColumnsCount=x\nColumn0=mcDraft\n", Defaults()},
        TCorruptCase{"NoCount", "Column0=mcDraft\n", Defaults()},
        TCorruptCase{"OnlyUnknownNames", "ColumnsCount=2\nColumn0=a\nColumn1=b\n", Defaults()}),
    test::ByName());

}  // namespace
}  // namespace quenby
