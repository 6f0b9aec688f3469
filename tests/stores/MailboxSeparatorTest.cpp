// Which lines of a mailbox are separators, and the writer's quoting of
// exactly those lines.
#include <gtest/gtest.h>

#include "TestNames.h"
#include "stores/MailboxScan.h"
#include "stores/MailboxSeparator.h"

namespace quenby::test {
namespace {

// One separator-line case; Name is what ByName uses for the test name.
struct TLineCase {
  std::string Name;
  std::string Line;
  bool Separator;
};

class SeparatorLine : public testing::TestWithParam<TLineCase> {};

// Each line is also tried with three kinds of line end and a following line, to show that only the
// first line is judged.
TEST_P(SeparatorLine, IsRecognisedByItsWholeForm) {
  const TLineCase& c = GetParam();
  EXPECT_EQ(IsSeparatorLine(c.Line), c.Separator) << c.Line;
  // The line ends at its line end; what follows is not looked at.
  for (const char* end : {"\n", "\r\n", "\r"})
    EXPECT_EQ(IsSeparatorLine(c.Line + end + "From: next line"), c.Separator) << c.Line;
}

// Accepted forms include an empty sender written as two blanks, seconds left out, zones before or
// after the year, and a "remote from" host. Rejected forms include a lone sender, a missing time
// or year, trailing text, a one-letter-off weekday or month, out-of-range day or hour, a two-digit
// year, a quoted, lower-case or indented "From", and a sender containing blanks.
INSTANTIATE_TEST_SUITE_P(
    Mailbox, SeparatorLine,
    testing::Values(
        TLineCase{"Address", "From sender@example.org Tue Mar  5 14:03:07 2002", true},
        TLineCase{"Dash", "From - Tue Mar 05 14:03:07 2002", true},
        TLineCase{"EudoraUnknown", "From ???@??? Mon Dec 13 18:45:29 2010", true},
        TLineCase{"MailerDaemon", "From MAILER-DAEMON Fri Jul  8 12:08:34 2011", true},
        TLineCase{"NoSeconds", "From a@b.org Tue Mar  5 14:03 2002", true},
        TLineCase{"ZoneBeforeYear", "From a@b.org Sat Nov 15 01:17:36 +0000 2014", true},
        TLineCase{"ZoneNameBeforeYear", "From a@b.org Tue Mar  5 14:03:07 PST 2002", true},
        TLineCase{"TwoZoneNames", "From a@b.org Tue Mar  5 14:03:07 MET DST 2002", true},
        TLineCase{"ZoneAfterYear", "From a@b.org Tue Mar  5 14:03:07 2002 -0800", true},
        TLineCase{"RemoteFrom", "From uucp Tue Mar  5 14:03:07 2002 remote from gate", true},
        TLineCase{"NoSenderAsTheWriterPutsIt", "From  Tue Mar  5 14:03:07 2002", true},
        TLineCase{"TabsAndTrailingBlank", "From a@b.org\tTue Mar 5 4:03:07 2002 ", true},
        TLineCase{"BodyProse", "From here on, we go our own ways", false},
        TLineCase{"HeaderField", "From: someone <someone@example.org>", false},
        TLineCase{"BareFrom", "From ", false}, TLineCase{"SenderOnly", "From a@b.org", false},
        TLineCase{"NoTime", "From a@b.org Tue Mar  5 2002", false},
        TLineCase{"NoYear", "From a@b.org Tue Mar  5 14:03:07", false},
        TLineCase{"TextAfterTheDate", "From a@b.org Tue Mar  5 14:03:07 2002 and more", false},
        TLineCase{"RemoteWithoutHost", "From a@b.org Tue Mar  5 14:03:07 2002 remote from", false},
        TLineCase{"NoSenderOneBlank", "From Tue Mar  5 14:03:07 2002", false},
        TLineCase{"SenderWithBlank", "From Ana Lee Tue Mar  5 14:03:07 2002", false},
        TLineCase{"NotAWeekday", "From a@b.org Tsd Mar  5 14:03:07 2002", false},
        TLineCase{"NotAMonth", "From a@b.org Tue Mrz  5 14:03:07 2002", false},
        TLineCase{"DayOutOfRange", "From a@b.org Tue Mar 32 14:03:07 2002", false},
        TLineCase{"HourOutOfRange", "From a@b.org Tue Mar  5 24:03:07 2002", false},
        TLineCase{"TwoDigitYear", "From a@b.org Tue Mar  5 14:03:07 02", false},
        TLineCase{"Quoted", ">From a@b.org Tue Mar  5 14:03:07 2002", false},
        TLineCase{"LowerCase", "from a@b.org Tue Mar  5 14:03:07 2002", false},
        TLineCase{"Indented", " From a@b.org Tue Mar  5 14:03:07 2002", false}),
    ByName());

// The text after the writer's separator line: exactly the lines that would
// separate get a ">"; the rest, ">From " lines included, stays as it is.
TEST(MailboxText, QuotesExactlyTheLinesThatWouldSeparate) {
  // The expected Written shows that a "From " line is quoted after an empty line even in prose
  // form, and anywhere when it has the full separator form. A prose "From" line at the very start
  // and lines already starting with ">From" stay as they are.
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Written;
  };
  // Each written text ends with "\r\n" added after its own last line end. Text without a final
  // line end first gets one, and empty text becomes just "\r\n".
  const std::vector<TCase> cases = {
      {"prose and quoted lines stay", "Subject: x\r\n\r\nbody\r\nFrom here on\r\n>From old\r\n",
       "Subject: x\r\n\r\nbody\r\nFrom here on\r\n>From old\r\n\r\n"},
      {"after an empty line", "Subject: x\r\n\r\nFrom here on\r\n",
       "Subject: x\r\n\r\n>From here on\r\n\r\n"},
      {"separator form mid-text, CR only", "Subject: x\r\rbody\rFrom - Tue Mar 05 14:03:07 2002\r",
       "Subject: x\r\rbody\r>From - Tue Mar 05 14:03:07 2002\r\r\n"},
      {"an envelope line first", "From a@b.org Tue Mar  5 14:03:07 2002\nSubject: x\n",
       ">From a@b.org Tue Mar  5 14:03:07 2002\nSubject: x\n\r\n"},
      {"other text first", "From here\nSubject: x\n", "From here\nSubject: x\n\r\n"},
      {"no final line end", "Subject: x\r\n\r\nFrom y", "Subject: x\r\n\r\n>From y\r\n\r\n"},
      {"empty", "", "\r\n"},
  };
  // Each written text is put behind a separator line and must scan as exactly one message, with
  // ScanMailbox's second argument true.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string written;
    AppendMailboxText(c.Text, written);
    EXPECT_EQ(written, c.Written);
    // Behind a separator line, it scans as the one message.
    const std::string box = "From a Tue Mar  5 14:03:07 2002\r\n" + written;
    int messages = 0;
    ScanMailbox(box, true, [&](const TMailboxSpan&) { ++messages; });
    EXPECT_EQ(messages, 1);
  }
}

}  // namespace
}  // namespace quenby::test
