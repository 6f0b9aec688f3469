// The greeting and advertisement filters on small bodies, and the trigram
// similarity with its precomputed index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "settings/AtcIndex.h"
#include "settings/FakeDialogs.h"
#include "settings/Options.h"
#include "text/AdvertismentFilters.h"

namespace quenby {
namespace {

// As the table shows, a line is filler when, after trimming whitespace, it is empty or one
// character repeated regardless of case. Two different characters, or an inner space, make it
// text.
TEST(AtcFilters, SeparatorLines) {
  struct TCase {
    std::u16string Line;
    bool Filler;
  };
  const TCase cases[] = {
      {u"", true},        {u"   ", true},      {u"  x \t", true}, {u"-----", true},
      {u" ===== ", true}, {u"aAaA", true},     {u"--", true},     {u"-=-=", false},
      {u"ab", false},     {u"Regards", false}, {u"\u00DF", true}, {u"**** *", false},
  };
  // The u16 line is narrowed character by character only for the failure message.
  for (const TCase& c : cases)
    EXPECT_EQ(IsFillerLine(c.Line), c.Filler) << std::string(c.Line.begin(), c.Line.end());

  TWideLines lines = {u"---", u"", u"text", u"", u"more", u" ", u"====="};
  // Leading removal drops "---" and the blank after it, and trailing removal drops "=====" and "
  // ". The inner blank stays because only the runs touching an end are removed.
  DeleteLeadingSeparators(lines);
  DeleteTrailingSeparators(lines);
  EXPECT_EQ(lines, (TWideLines{u"text", u"", u"more"}));
}

TEST(AtcFilters, GreetingsGoOnlyFromTheTop) {
  struct TCase {
    const char* Name;
    TWideLines Body;
    TWideLines Expected;
  };
  const TCase cases[] = {
      {"separator, hello, blank", {u"------", u"Hello John,", u"", u"Body"}, {u"Body"}},
      {"all three markers",
       {u"HELLO all", u"-- ", u"  You wrote  on 12.01.2005", u"John Smith YOU WROTE: ", u"",
        u"> quoted"},
       {u"> quoted"}},
      {"one space is no marker",
       {u"You wrote on 12.01.2005", u"Body"},
       {u"You wrote on 12.01.2005", u"Body"}},
      {"no separators removed between the wrote lines",
       {u"You wrote  on Monday", u"", u"John you wrote:", u"Body"},
       {u"John you wrote:", u"Body"}},
      {"a hello lower down stays", {u"Body", u"Hello again"}, {u"Body", u"Hello again"}},
      {"each marker once", {u"Hello", u"Hello", u"Body"}, {u"Hello", u"Body"}},
      {"nothing but separators", {u"--", u"", u"==="}, {}},
      {"empty", {}, {}},
  };
  // As the cases show, each marker line goes at most once and only from the top, together with the
  // separators beside it. A marker lower down, or with a single space before "on", stays as text.
  for (const TCase& c : cases) {
    TWideLines lines = c.Body;
    RemoveGreetings(lines);
    EXPECT_EQ(lines, c.Expected) << c.Name;
  }
}

TEST(AtcFilters, TrigramSimilarity) {
  struct TCase {
    std::u16string Entry, Line;
    std::int32_t Percent;
  };
  // An entry of two or more characters has one trigram per position plus one end gram, and the
  // share of them found in the line is rounded. BUY NOW has 5 trigrams and the end gram; BUY
  // NOW!!! holds the 5 but not the end gram, 5/6 = 83. ABABAX has ABA, BAB, ABA, BAX and the end
  // gram; the line ABA matches two positions, 2/5 = 40. OK has only its end gram, found at the
  // line's end.
  const TCase cases[] = {
      {u"BUY NOW", u"BUY NOW!!!", 83},  // all but the end gram
      {u"BUY NOW", u"PLEASE BUY NOW", 100},
      {u"BUY NOW", u"BUY NOW", 100},
      {u"BUY NOW", u"SOMETHING ELSE", 0},
      // Eight grams: 1, 3 and 5 of them are 12.5, 37.5 and 62.5, halves to even.
      {u"ABCDEFGHI", u"ABC", 12},
      {u"ABCDEFGHI", u"ABCDE", 38},
      {u"ABCDEFGHI", u"ABCDEFG", 62},
      // A repeated gram of the entry counts at each position it holds.
      {u"ABABAX", u"ABA", 40},
      {u"OK", u"THAT IS OK", 100},  // the end gram alone
      {u"A", u"A", 0},
      {u"", u"ANY", 0},
      {u"BUY NOW", u"", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AtcSimilarity(c.Entry, c.Line), c.Percent)
        << std::string(c.Entry.begin(), c.Entry.end()) << " / "
        << std::string(c.Line.begin(), c.Line.end());

  // Counts past 16 bits: half the grams of a 70,000-character entry.
  const std::u16string half(35000, u'A');
  // That is 35000 A characters followed by 35000 B characters. The line holds only the AAA
  // trigrams, about half of the entry's 69,999 grams, which rounds to 50 while both counts pass
  // 65535.
  const std::u16string entry = half + std::u16string(35000, u'B');
  EXPECT_EQ(AtcSimilarity(entry, half), 50);
  // The index must reach the same rounded 50: the line is found at level 50 and not at 51.
  const TAtcIndex index({entry});
  EXPECT_TRUE(index.HasSimilarEntry(half, 50));
  EXPECT_FALSE(index.HasSimilarEntry(half, 51));
}

// The index must answer exactly as comparing with each entry in turn would,
// entries of up to three characters left out.
void ExpectIndexAgrees(const TAtcEntries& entries, const std::vector<std::u16string>& lines) {
  const TAtcIndex index(entries);
  for (const std::u16string& line : lines)
    for (const std::int32_t level : {11, 38, 50, 62, 83, 84, 90, 100}) {
      bool expected = false;
      for (const std::u16string& entry : entries)
        expected =
            expected || (entry.size() > kAtcShortLength && AtcSimilarity(entry, line) >= level);
      // ASSERT stops at the first disagreement, which keeps the output of the generated run short.
      ASSERT_EQ(index.HasSimilarEntry(line, level), expected)
          << std::string(line.begin(), line.end()) << " at " << level;
    }
}

TEST(AtcFilters, IndexAgreesWithEntryByEntryComparison) {
  // The entries include repeated grams, two- and three-letter entries that the short rule leaves
  // out, and a Cyrillic entry, so short, repeated and non-ASCII grams are all checked.
  ExpectIndexAgrees(
      {u"BUY NOW", u"VISIT OUR SHOP", u"ABABAB", u"OK", u"ABABAX", u"XYZ", u"ABCDEFGHI",
       u"SHOP NOW", u"\u041A\u0423\u041F\u0418\u0422\u0415 \u0421\u0415\u0419\u0427\u0410\u0421"},
      {u"BUY NOW!!!", u"PLEASE BUY NOW", u"VISIT OUR SHOPS", u"ABABABABAB", u"ABAB", u"THAT IS OK",
       u"XXXYZ", u"ABCDE", u"SHOP NOW, BUY", u"NOTHING HERE",
       u"\u041A\u0423\u041F\u0418\u0422\u0415", u"AB", u"A"});

  // Phrases of a few short words, many alike, so that entries share grams,
  // repeat them, and come near the lines at every level.
  const std::u16string words[] = {u"AB", u"ABA", u"BA", u"NOW", u"BUY", u"SHOP", u"NO", u"WON"};
  // A fixed seed and a linear congruential step give the same phrases on every run, and the
  // state's higher bits pick each word.
  std::uint32_t state = 1;
  const auto phrase = [&](int length) {
    std::u16string text;
    for (int w = 0; w < length; ++w, state = state * 1103515245u + 12345u)
      text += (w ? u" " : u"") + words[(state >> 16) % std::size(words)];
    return text;
  };
  TAtcEntries entries;
  // This makes 40 entries of one to four words and 150 lines of one to six words, the length
  // cycling with the index.
  for (int i = 0; i < 40; ++i) entries.push_back(phrase(1 + i % 4));
  std::vector<std::u16string> lines;
  for (int i = 0; i < 150; ++i) lines.push_back(phrase(1 + i % 6));
  ExpectIndexAgrees(entries, lines);
}

TEST(AtcFilters, AdvertisementsCutTheBody) {
  // The entries are upper case, and the cases show that lines match regardless of case and
  // surrounding spaces.
  const TAtcIndex dictionary({u"BUY NOW", u"VISIT OUR SHOP", u"OK", u"FREE"});
  struct TCase {
    const char* Name;
    std::int32_t Level;
    TWideLines Body;
    TWideLines Expected;
  };
  // A matching line is cut together with everything after it, and then the separators left at the
  // end go too. Exact matches are sought over the whole body first, so at level 80 the exact last
  // line cuts although BUY NOW!!! (83) comes earlier. OK is too short ever to match, even an
  // identical line.
  const TCase cases[] = {
      {"exact, trimmed and ignoring case, even at 100",
       100,
       {u"Text", u"--", u"  Visit our shop ", u"more"},
       {u"Text"}},
      {"similar below the level stays",
       90,
       {u"Text", u"BUY NOW!!!", u"--"},
       {u"Text", u"BUY NOW!!!"}},
      {"similar at the level cuts", 83, {u"Text", u"", u"buy now!!!", u"more"}, {u"Text"}},
      {"an exact line wins over an earlier similar one",
       80,
       {u"Text", u"BUY NOW!!!", u"middle", u"visit our shop"},
       {u"Text", u"BUY NOW!!!", u"middle"}},
      {"three characters never match", 11, {u"ok", u" OK ", u"Text"}, {u"ok", u" OK ", u"Text"}},
      {"a short entry cuts no longer line", 11, {u"That is ok", u"Text"}, {u"That is ok", u"Text"}},
      {"no match still loses trailing separators", 90, {u"Text", u"", u"****"}, {u"Text"}},
      {"a cut at the first line leaves nothing", 90, {u"Free", u"x"}, {}},
  };
  for (const TCase& c : cases) {
    TWideLines lines = c.Body;
    RemoveAdvertisements(lines, &dictionary, c.Level);
    EXPECT_EQ(lines, c.Expected) << c.Name;
  }
}

TEST(AtcFilters, WithoutDictionaryNothingButSeparatorsGo) {
  const TWideLines body = {u"Visit our shop", u"---"};
  TWideLines lines = body;
  RemoveAdvertisements(lines, nullptr, 90);
  // Without a dictionary the body stays exactly as it was, trailing separator included.
  EXPECT_EQ(lines, body);

  const TAtcIndex empty;
  // An empty index still runs the filter, so the trailing separator goes although no entry
  // matches.
  RemoveAdvertisements(lines, &empty, 90);
  EXPECT_EQ(lines, TWideLines{u"Visit our shop"});
}

TEST(AtcFilters, TheOptionsSwitchEachFilter) {
  TMemoryRegistry registry;
  test::TFakeDialogs dialogs;
  // The options sit on an in-memory registry and fake dialogs, so no real settings are touched.
  TOptions options(registry, dialogs);
  options.Dictionary().Assign({u"VISIT OUR SHOP"});
  const TWideLines body = {u"Hello John,", u"Text", u"Visit our shop", u"---"};
  struct TCase {
    bool Greeting, Advertisment;
    TWideLines Expected;
  };
  const TCase cases[] = {
      {true, true, {u"Text"}},
      {false, true, {u"Hello John,", u"Text"}},
      {true, false, {u"Text", u"Visit our shop", u"---"}},
      {false, false, body},
  };
  for (const TCase& c : cases) {
    // Each flag works on its own. The greeting filter drops "Hello John,", and the advertisement
    // filter drops "Visit our shop" and the trailing "---".
    options.GreetingFilter = c.Greeting;
    options.AdvertismentFilter = c.Advertisment;
    TWideLines lines = body;
    ApplyBodyFilters(lines, options);
    EXPECT_EQ(lines, c.Expected) << c.Greeting << c.Advertisment;
  }
}

}  // namespace
}  // namespace quenby
