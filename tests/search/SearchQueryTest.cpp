// The search syntax into an FTS5 expression and date bounds.
#include <gtest/gtest.h>

#include "search/SearchQuery.h"

namespace quenby {
namespace {

// One row of the parsing table: Name becomes the test's suffix through the name function passed to
// the instantiation, Text is the raw search as typed, and Match is the FTS5 expression the parser
// must produce from it.
struct TQueryCase {
  const char* Name;
  const char* Text;
  const char* Match;
};

class SearchQueryParse : public ::testing::TestWithParam<TQueryCase> {};

// Text must come back exactly as typed even where Match drops parts of it, as the date case shows
// by leaving an empty Match.
TEST_P(SearchQueryParse, GivesTheExpression) {
  const TSearchQuery query = ParseSearchQuery(GetParam().Text);
  EXPECT_EQ(query.Match, GetParam().Match);
  EXPECT_EQ(query.Text, GetParam().Text);
}

// Names come from each row's Name field, so every Name must be unique and a valid test name. The
// rows cover field prefixes turned into column filters, a blank allowed after the colon, words
// with punctuation quoted as phrases, stray quotes doubled, unclosed phrases and groups closed at
// the end, and an explicit AND put between a group and whatever stands beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchQueryParse,
    ::testing::Values(
        TQueryCase{"FtsSyntaxPassesUnchanged", R"(report OR "noon lunch" NOT quart*)",
                   R"(report OR "noon lunch" NOT quart*)"},
        TQueryCase{"PunctuatedWordIsAPhrase", "order A-123 bob@example.org",
                   R"(order "A-123" "bob@example.org")"},
        TQueryCase{"FieldsToColumns", "From:alice to:bob* subject:\"quarterly report\"",
                   R"(sender : alice recipients : bob* subject : "quarterly report")"},
        TQueryCase{"FieldAddressIsAPhrase", "from:alice@example.com",
                   R"(sender : "alice@example.com")"},
        TQueryCase{"FieldValueAfterABlank", "from: alice", "sender : alice"},
        TQueryCase{"FieldOverAGroup", "from: (alice OR bob)", "sender : ( alice OR bob )"},
        TQueryCase{"DatesLeaveNoText", "after:2003-01-01 before:2004-06-30", ""},
        // Nothing inside a word is read as syntax.
        TQueryCase{"ColonInAWordIsNoColumn", "10:30 http://x body:lunch",
                   R"("10:30" "http://x" "body:lunch")"},
        TQueryCase{"PunctuatedPrefix", "e-mail* (A-1*)", R"("e-mail"* AND ( "A-1"* ))"},
        TQueryCase{"QuoteInsideAWord", R"(it"s lunch OR o"brien)",
                   R"("it""s" lunch OR "o""brien")"},
        TQueryCase{"BracketsInsideAWord", "f(x) :-) (g(y))", R"q("f(x)" ":-)" AND ( "g(y)" ))q"},
        TQueryCase{"OpenPhraseAndGroupCloseAtTheEnd", R"((lunch OR "noon tea)",
                   R"(( lunch OR "noon tea" ))"},
        // FTS5 takes side by side only phrases: next to a group, AND.
        TQueryCase{"GroupBesideAnything",
                   R"(from:(ann OR bob) lunch (a) (b) subject:(x) to:y "p q" (c) OR d)",
                   R"(sender : ( ann OR bob ) AND lunch AND ( a ) AND ( b ) AND subject : ( x ) )"
                   R"(AND recipients : y "p q" AND ( c ) OR d)"},
        TQueryCase{"OperatorsBesideGroupsStay", "(a) AND b OR (c) NOT (d)",
                   "( a ) AND b OR ( c ) NOT ( d )"}),
    [](const auto& row) { return std::string(row.param.Name); });

// Both bounds are the start of the given day: "before:2004-06-30" gives 2004-06-30 00:00:00. Both
// date terms are removed from Match, leaving only "lunch".
TEST(SearchQuery, DatesAreLocalMidnights) {
  const TSearchQuery query = ParseSearchQuery("lunch after:2003-01-01 before:2004-06-30");
  ASSERT_TRUE(query.After && query.Before);
  EXPECT_EQ(*query.After, EncodeDateTime(2003, 1, 1, 0, 0, 0));
  EXPECT_EQ(*query.Before, EncodeDateTime(2004, 6, 30, 0, 0, 0));
  EXPECT_EQ(query.Match, "lunch");
}

// Each input must throw ESearchQuery. The inputs are an impossible day, a month and day not padded
// to two digits, a word, year zero, a date in brackets, and a field with nothing after it or
// followed by an operator, a bracket, another field or trailing blanks.
TEST(SearchQuery, ABadDateOrAnEmptyFieldIsRejectedInTheLanguageFilesWords) {
  for (const char* text : {"after:2003-02-30", "before:2003-1-1", "after:yesterday",
                           "after:0000-01-01", "before:(2003-01-01)", "from:", "from: AND lunch",
                           "(from: ) lunch", "to: subject:x", "lunch before: "}) {
    try {
      ParseSearchQuery(text);
      // Reached only when the parse did not throw, and names the input that got through.
      ADD_FAILURE() << text;
    } catch (const ESearchQuery& e) {
      // The message is searched for, not compared whole, so it may carry more text around the
      // quoted search.
      EXPECT_NE(
          std::string(e.what()).find(std::string("The search \"") + text + "\" cannot be run"),
          std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace quenby
