// Message helpers: readable text, stamping, saving, subjects and dates.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestNames.h"
#include "model/FastMemoryStream.h"
#include "platform/Errors.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

// Builds the path of a file in the "mime" folder under the directory that QUENBY_TEST_DATA names.
std::string Fixture(const char* name) {
  return (fs::path(QUENBY_TEST_DATA) / "mime" / name).string();
}

// Each row pairs raw bytes with whether LooksLikeMesg takes them for a message. A header name
// followed by a colon counts, even after blanks or after an mbox "From " envelope line. Empty
// input, a bare blank line, a nameless colon, plain text and an envelope line alone do not count.
TEST(LooksLikeMesgTest, AMessageBeginsWithAHeaderField) {
  struct TCase {
    std::string_view Bytes;
    bool Expected;
  };
  const TCase cases[] = {
      {"Subject: hi\r\n\r\nbody", true},
      {"X-Custom-1:x\n", true},
      {"Subject : obsolete blank before the colon\n", true},
      {"From someone@example.com Sat Jan  3 01:05:34 1996\nFrom: a@b\n\nbody", true},
      {"", false},
      {"\r\n\r\nbody only", false},
      {"plain text without any header\n", false},
      {": no name\n", false},
      {"From only an envelope line", false},
      // The start of an OLE compound file, as an Outlook .msg is.
      {std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), false},
  };
  // The bytes are streamed into the failure message so that a failing row names itself.
  for (const TCase& c : cases) EXPECT_EQ(LooksLikeMesg(c.Bytes), c.Expected) << c.Bytes;
}

// The fixture's first text part names no charset, so GetMesgText falls back to the message's
// iso-8859-2. The part's stored line "  First text part.  " comes back trimmed.
TEST(MesgTextTest, FirstTextPartWithTheMessageCharsetAsFallback) {
  TMimeMessage message;
  message.LoadFromFile(Fixture("mixed-two-texts.eml"), false);
  std::string text, charset;
  GetMesgText(&message, text, charset);
  EXPECT_EQ(text, "First text part.");
  EXPECT_EQ(charset, "iso-8859-2");  // the part names none
  EXPECT_TRUE(MesgHasAttachments(&message));
  // GetMesgTextLines returns a pointer into the message itself, here to the first part's own line
  // list, not to a copy.
  EXPECT_EQ(GetMesgTextLines(&message), &message.Parts()[0].Lines);
}

// With no MIME parts, the text comes from the body lines. The quoted-printable "a=3Db" decodes to
// "a=b", and the leading blank line, the indent and the trailing blank lines are dropped. The two
// remaining lines are joined with CRLF.
TEST(MesgTextTest, MessageWithoutPartsGivesItsBody) {
  TMimeMessage message;
  message.Parse(
      "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: "
      "quoted-printable\r\n\r\n"
      "\r\n  a=3Db\r\nsecond\r\n\r\n",
      false);
  std::string text, charset;
  GetMesgText(&message, text, charset);
  EXPECT_EQ(text, "a=b\r\nsecond");
  EXPECT_EQ(charset, "koi8-r");
  EXPECT_FALSE(MesgHasAttachments(&message));
  EXPECT_EQ(GetMesgTextLines(&message), &message.BodyLines());
}

TEST(MesgTextTest, MissingMessageGivesEmptyResults) {
  // Both outputs start as "old", so the checks show that a null message clears them rather than
  // leaving them untouched.
  std::string text = "old", charset = "old";
  GetMesgText(nullptr, text, charset);
  EXPECT_EQ(text, "");
  EXPECT_EQ(charset, "");
  EXPECT_EQ(GetMesgTextLines(nullptr), nullptr);
  EXPECT_FALSE(IsUnsentMesg(nullptr));
  EXPECT_FALSE(MesgHasAttachments(nullptr));
  SaveMesgToFile(nullptr, "/nonexistent/x.eml");  // no-op, no error
}

// The fixture's X-Mailer is folded over two lines. After SetXMailer, one unfolded X-Mailer
// carrying MailerId remains, still ahead of the Unsent mark, and nothing of the old continuation
// is left.
TEST(MesgStampTest, SetXMailerLeavesOneLineOverAFoldedOne) {
  TMimeMessage message;
  message.LoadFromFile(Fixture("lf-folded-mailer.eml"), false);
  EXPECT_TRUE(IsUnsentMesg(&message));
  SetXMailer(&message);
  const std::string out = message.Render();
  // Equal first and last positions mean there is at most one X-Mailer; the check on the next line
  // proves there is one.
  EXPECT_EQ(out.find("X-Mailer"), out.rfind("X-Mailer"));
  EXPECT_NE(out.find("X-Mailer: " + MailerId() + "\r\nUnsent: 1\r\n"), std::string::npos);
  EXPECT_EQ(out.find("Other"), std::string::npos);
  EXPECT_EQ(MailerId().rfind("Quenby Mailer (v ", 0), 0u);
  // MailerId begins with a fixed prefix and holds exactly three dots in all.
  EXPECT_EQ(std::count(MailerId().begin(), MailerId().end(), '.'), 3);
}

// Each test gets its own scratch folder named by the process id, so test processes running side by
// side never share files. TearDown removes the folder with everything inside it.
class SaveMesgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("quenby-text-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }
  fs::path Folder;
};

// Builds a message from nothing, saves it twice to one path and reads it back. The Unsent mark,
// the headers, the sender address, the body and the charset must all survive the round trip.
TEST_F(SaveMesgTest, SavedFileReadsBackWithTheUnsentMark) {
  TMimeMessage message;
  SetXMailer(&message);
  SetUnsentMark(&message);
  message.Headers().Add("From", "Me <me@example.com>");
  message.Headers().Add("Subject", "saved");
  message.SetCharSet("utf-8");
  message.SetBodyLines({"Hello", "there"});
  const std::string path = (Folder / "out.eml").string();
  SaveMesgToFile(&message, path);
  SaveMesgToFile(&message, path);  // replacing works as well

  TMimeMessage back;
  back.LoadFromFile(path, false);
  EXPECT_TRUE(IsUnsentMesg(&back));
  EXPECT_EQ(back.Headers().Value("Subject"), "saved");
  EXPECT_EQ(back.From().at(0).Address, "me@example.com");
  std::string text, charset;
  GetMesgText(&back, text, charset);
  EXPECT_EQ(text, "Hello\r\nthere");
  EXPECT_EQ(charset, "utf-8");
  // Exactly one entry in the folder shows that saving, the replacing save included, leaves no
  // temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);

  // Writing to a stream must give exactly the bytes that Render produces.
  TFastMemoryStream stream;
  SaveMesgToStream(&message, &stream);
  EXPECT_EQ(stream.ToString(), message.Render());
}

// The new message carries a 4096-byte body line, well past the 1000-byte file size limit set
// below, so the save cannot finish.
TEST_F(SaveMesgTest, AFailedSaveKeepsTheOldFile) {
  const fs::path path = Folder / "keep.eml";
  std::ofstream(path) << "old content";
  TMimeMessage message;
  message.Headers().Add("Subject", "new");
  message.SetBodyLines({std::string(4096, 'x')});
  // A file size limit makes the write fail part way, as a full disk would.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  rlimit small = oldLimit;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(SaveMesgToFile(&message, path.string()), EStreamError);
  // The limit and the signal are restored before the file is read, so the checks below run under
  // normal conditions.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldSignal);
  std::ifstream file(path);
  std::string content;
  // The first line must still be the old text, not the start of a partly written new message.
  std::getline(file, content);
  EXPECT_EQ(content, "old content");
  // And no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

// Only a subject that begins with "digest number", in any case, counts. A reply prefix in front,
// or the word "digest" alone, does not.
TEST(DigestSubjectTest, RecognisesTheMark) {
  EXPECT_TRUE(IsDigestSubject("digest NUMBER 1234"));
  EXPECT_TRUE(IsDigestSubject("Digest number"));
  EXPECT_FALSE(IsDigestSubject("Re: Digest number 3"));
  EXPECT_FALSE(IsDigestSubject(""));
  EXPECT_FALSE(IsDigestSubject("Digest"));
}

// One row for ExtractSubjectNumber: a subject, the number expected from it and the subject left
// after extraction.
struct TNumberCase {
  const char* Name;
  std::u16string Subject;
  std::int64_t Number;
  std::u16string Rest;
};

class SubjectNumberTest : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(SubjectNumberTest, Extracts) {
  // The start value 99 shows that every case writes the number, so the -1 and 0 results come from
  // the function.
  std::int64_t number = 99;
  std::u16string rest;
  ExtractSubjectNumber(GetParam().Subject, number, rest);
  EXPECT_EQ(number, GetParam().Number);
  EXPECT_EQ(rest, GetParam().Rest);
}

// A bracketed number above zero is removed: "[] [7] x" gives 7 and "[]  x", keeping both blanks.
// "[0]" and "[-4]" report their value but stay in the text. A lone bracket holding letters, an
// overflowing value or trailing letters gives -1, and no closed bracket gives 0.
INSTANTIATE_TEST_SUITE_P(
    Subjects, SubjectNumberTest,
    ::testing::Values(TNumberCase{"EmptyPairSkipped", u"[] [7] x", 7, u"[]  x"},
                      TNumberCase{"Zero", u"[0] x", 0, u"[0] x"},
                      TNumberCase{"NotANumberThenNumber", u"[abc] [3] y", 3, u"[abc]  y"},
                      TNumberCase{"OnlyNotANumber", u"[abc] y", -1, u"[abc] y"},
                      TNumberCase{"Negative", u"[-4] y", -4, u"[-4] y"},
                      TNumberCase{"Overflow", u"[99999999999] y", -1, u"[99999999999] y"},
                      TNumberCase{"TrailingJunk", u"[12a] y", -1, u"[12a] y"},
                      TNumberCase{"Unclosed", u"[12 y", 0, u"[12 y"},
                      TNumberCase{"None", u"plain", 0, u"plain"}),
    test::ByName());

// "re:" is removed and counted wherever it stands, and leading blanks and the number go too, so
// "re: re: [12] hello" gives "hello", 2 and 12. In "fwd: re: x", "fwd:" is kept with both blanks
// and one reply is counted.
TEST(StripSubjectTest, RemovesNumberAndEveryReply) {
  std::int32_t replies = 0;
  std::int64_t number = 0;
  std::u16string rest;
  StripSubject(u"re: re: [12] hello", replies, number, rest);
  EXPECT_EQ(rest, u"hello");
  EXPECT_EQ(replies, 2);
  EXPECT_EQ(number, 12);
  StripSubject(u"fwd: re: x", replies, number, rest);
  EXPECT_EQ(rest, u"fwd:  x");
  EXPECT_EQ(replies, 1);
}

// Deleting the inner "re:" of "rre:e:" joins "r" and "e:" into a new "re:". That one is removed
// and counted as well, giving 2 replies and "x".
TEST(StripSubjectTest, ADeletionThatJoinsANewReplyRemovesThatToo) {
  std::int32_t replies = 0;
  std::int64_t number = 0;
  std::u16string rest;
  StripSubject(u"rre:e: x", replies, number, rest);
  EXPECT_EQ(rest, u"x");
  EXPECT_EQ(replies, 2);
}

// Header values have no length limit; hostile ones must not cost quadratic
// time (a quadratic pass over these would outlast the test's time limit).
TEST(HostileSubjectTest, LongInputsStayLinear) {
  // n is 1,048,576 characters, so a pass that rescans the text for each character would be far too
  // slow.
  const std::size_t n = 1 << 20;
  std::int32_t replies = 0;
  std::int64_t number = 0;
  std::u16string rest;
  // A run of unclosed brackets holds no number, so the rest keeps all n characters.
  StripSubject(std::u16string(n, u'['), replies, number, rest);
  EXPECT_EQ(rest.size(), n);
  std::u16string brackets;
  for (std::size_t i = 0; i < n / 2; ++i) brackets += u"[a";
  // n/2 openings "[a" end in a single "]". The only closed bracket holds "a", not a number, so the
  // result is -1.
  ExtractSubjectNumber(brackets + u"]", number, rest);
  EXPECT_EQ(number, -1);
  std::u16string replyRun;
  // n/3 copies of "re:" make 349,525 replies, each of which must be counted.
  for (std::size_t i = 0; i < n / 3; ++i) replyRun += u"re:";
  StripSubject(replyRun, replies, number, rest);
  EXPECT_EQ(replies, static_cast<std::int32_t>(n / 3));
}

// One comparison row: two subjects, the expected sign of CompareSubjects, and whether SameSubjects
// takes them as one topic.
struct TCompareCase {
  const char* Name;
  std::u16string A;
  std::u16string B;
  int Sign;
  bool Same;
};

class CompareSubjectsTest : public ::testing::TestWithParam<TCompareCase> {};

TEST_P(CompareSubjectsTest, OrdersAndMatches) {
  const TCompareCase& row = GetParam();
  const int result = CompareSubjects(row.A, row.B);
  // Only the sign is compared, so any magnitude that CompareSubjects returns passes.
  EXPECT_EQ((result > 0) - (result < 0), row.Sign);
  EXPECT_EQ(SameSubjects(row.A, row.B), row.Same);
  // The precomputed keys order every pair as the subjects themselves.
  const int keys = CompareSubjectKeys(MakeSubjectKey(row.A), MakeSubjectKey(row.B));
  EXPECT_EQ((keys > 0) - (keys < 0), row.Sign);
}

// Subjects sort first by their rest once replies and the number are stripped, then by the number,
// then by reply count. For example, "[12] ..." sorts after "Re: [3] ..." because 12 > 3.
// SameSubjects ignores case, replies, numbers and spacing, yet still tells apart rests that the
// collation treats as equal.
INSTANTIATE_TEST_SUITE_P(
    Subjects, CompareSubjectsTest,
    ::testing::Values(TCompareCase{"ReplyAfterOriginal", u"Re: Hello", u"hello", 1, true},
                      TCompareCase{"OriginalBeforeReply", u"hello", u"Re: Hello", -1, true},
                      TCompareCase{"TwoRepliesAfterOne", u"re: re: hello", u"Re: hello", 1, true},
                      TCompareCase{"NumbersInOrder", u"[3] a", u"[12] a", -1, true},
                      TCompareCase{"NoNumberOverflow", u"[2147483647] a", u"[x] a", 1, false},
                      TCompareCase{"SameWithNumberAndReply", u"Re: [5] Hello", u"hello", 1, true},
                      TCompareCase{"EmptyAgainstText", u"", u"x", -1, false},
                      TCompareCase{"TwoEmpty", u"", u"", 0, true},
                      // Characters the collation ignores: the whole subjects
                      // collate equal though their rests differ.
                      TCompareCase{"EmptyAgainstIgnorable", u"", u"\u200B", 0, false},
                      TCompareCase{"IgnorableInAReply", u"re:\u200Bx", u"re: x", 0, false},
                      TCompareCase{"CaseOnly", u"HELLO", u"hello", 0, true},
                      TCompareCase{"DifferentTopics", u"apple", u"Re: banana", -1, false},
                      TCompareCase{"AccentAfterPlain", u"resume", u"r\u00e9sum\u00e9", -1, false},
                      TCompareCase{"AccentBeforeNextLetter", u"r\u00e9sum\u00e9", u"rf", -1, false},
                      TCompareCase{"OnlyAReply", u"Re:", u"a", -1, false},
                      TCompareCase{"SameRestOtherSpacing", u"re:a", u"Re: a", 0, true},
                      TCompareCase{"DifferAfterALongCommonStart",
                                   u"the weekly status report of the farm: two",
                                   u"the weekly status report of the farm: one", 1, false},
                      TCompareCase{"LongRestsTieThenNumbers",
                                   u"[12] the weekly status report of the farm",
                                   u"Re: [3] the weekly status report of the farm", 1, true}),
    test::ByName());

TEST(MboxDateTest, EnglishNamesWhateverTheLocale) {
  // The locale changes nothing: names and separators are fixed.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // setlocale can return null; "C" is restored in that case, so later tests see the locale they
  // started with.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(MboxDateStr(EncodeDateTime(2003, 1, 5, 9, 3, 7)), "Sun Jan  5 09:03:07 2003");
  EXPECT_EQ(MboxDateStr(EncodeDateTime(2002, 3, 5, 23, 59, 59)), "Tue Mar  5 23:59:59 2002");
  // A date of 0 is midnight on 30 Dec 1899. -1.25 is one day earlier plus a quarter day, so the
  // fraction counts forward from that midnight to 06:00, not back.
  EXPECT_EQ(MboxDateStr(0), "Sat Dec 30 00:00:00 1899");
  EXPECT_EQ(MboxDateStr(-1.25), "Fri Dec 29 06:00:00 1899");
  std::setlocale(LC_ALL, saved.c_str());
}

// A zero date gives an empty string in every display mode. Otherwise ddDateAndTime is the date
// text, a blank and the time text, and only the date text carries the year.
TEST(MesgDateTest, ZeroIsEmptyAndOtherDatesShowTheirParts) {
  EXPECT_EQ(MesgDateToStr(ddOnlyTime, 0), u"");
  EXPECT_EQ(MesgDateToStr(ddDateAndTime, 0), u"");
  const TDateTime date = EncodeDateTime(2003, 1, 5, 9, 3, 7);
  const std::u16string both = MesgDateToStr(ddDateAndTime, date);
  const std::u16string day = MesgDateToStr(ddOnlyDate, date);
  const std::u16string time = MesgDateToStr(ddOnlyTime, date);
  EXPECT_NE(day.find(u"2003"), std::u16string::npos);
  EXPECT_EQ(time.find(u"2003"), std::u16string::npos);
  EXPECT_EQ(both, day + u" " + time);
}

// A time on the minute shows that minute, not the one before: the day's
// fraction is no exact number of milliseconds.
TEST(MesgDateTest, ATimeOnTheMinuteShowsThatMinute) {
  for (const int year : {1999, 2003, 2026})
    for (int hour = 0; hour < 24; ++hour) {
      const std::u16string time =
          MesgDateToStr(ddOnlyTime, EncodeDateTime(year, 12, 14, hour, 0, 0));
      EXPECT_NE(time.find(u":00"), std::u16string::npos) << year << " " << hour;
    }
}

TEST(MesgDateTest, HeaderDatesAreLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  TMimeMessage message;
  message.Parse("Date: Sun, 05 Jan 2003 10:03:07 +0100\r\n\r\n", true);
  EXPECT_EQ(MboxDateStr(message.Date()), "Sun Jan  5 09:03:07 2003");
  message.Parse("Date: not a date\r\n\r\n", true);
  // A Date header that does not parse leaves the date at 0.
  EXPECT_EQ(message.Date(), 0);
}

}  // namespace
}  // namespace quenby
