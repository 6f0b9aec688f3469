// What the pane shows of a message and how it is saved: the body pipeline,
// the fields, the charset override, the attachment names, and the round
// trips of an editable message and of its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "TestNames.h"
#include "text/CharsetConvert.h"
#include "text/MesgDisplay.h"
#include "text/MesgSave.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// Lines joined by "|"; a line set in italics is written "*line*".
std::string Describe(const TBodyView& view) {
  std::string out;
  for (std::size_t i = 0; i < view.Lines.size(); ++i) {
    const std::string line = WideToUtf8(view.Lines[i]);
    // Quote is indexed in step with Lines, so the view must carry one flag per line.
    out += (i ? "|" : "") + (view.Quote[i] ? "*" + line + "*" : line);
  }
  return out;
}

// ReadOnly, DeleteDoubleReturn and MarkQuote are passed straight to MakeBodyView and its options.
// Expected uses Describe's "|" and "*" notation.
struct TBodyCase {
  const char* Name;
  std::u16string Text;
  bool ReadOnly;
  bool DeleteDoubleReturn;
  bool MarkQuote;
  std::string Expected;
};

class BodyViewTest : public ::testing::TestWithParam<TBodyCase> {};

TEST_P(BodyViewTest, Lines) {
  TDisplayOptions options;
  options.DeleteDoubleReturn = GetParam().DeleteDoubleReturn;
  options.MarkQuote = GetParam().MarkQuote;
  // Stands for the greeting and advertisement filters: drops "Hello".
  options.Filters = [](TWideLines& lines) { std::erase(lines, u"Hello"); };
  EXPECT_EQ(Describe(MakeBodyView(GetParam().Text, GetParam().ReadOnly, options)),
            GetParam().Expected);
}

// Per the rows: a run of empty lines shrinks to one. A line is italic only when it starts with '>'
// characters followed by a blank, so bare ">" and ">>" stay plain. An empty line takes the style
// of the line before it. An editable text (ReadOnly false) is left alone entirely, filters
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyViewTest,
    ::testing::Values(
        TBodyCase{"DoubleReturnsShrink", u"a\n\n\n\nb\n\nc", true, true, true, "a||b||c"},
        TBodyCase{"DoubleReturnsKeptWhenOff", u"a\n\n\nb", true, false, true, "a|||b"},
        TBodyCase{"FiltersRun", u"Hello\nText", true, true, true, "Text"},
        TBodyCase{"QuoteLines", u"> x\nx > y\n>\n>>\n>> deep\nab > c\na>", true, true, true,
                  "*> x*|x > y|>|>>|*>> deep*|ab > c|a>"},
        TBodyCase{"EmptyLineKeepsTheStyleBefore", u"> a\n\n> b\n\nc", true, true, true,
                  "*> a*|**|*> b*|**|c"},
        TBodyCase{"NoMarksWhenOff", u"> a\nb", true, true, false, "> a|b"},
        TBodyCase{"EditableIsLeftAlone", u"Hello\n\n\n> q", false, true, true, "Hello|||> q"},
        TBodyCase{"EmptyText", u"", true, true, true, ""}),
    test::ByName());

// The attachment's name tries to climb out of the folder with "../../". Its four base64 characters
// decode to three bytes, hence the Size of 3 expected below.
const std::string kReceived =
    "From: \"Smith, John\" <john@example.com>\r\n"
    "To: Ann <ann@example.com>, bob@example.com\r\n"
    "Cc: =?utf-8?q?Z=C3=B6e?= <zoe@example.com>\r\n"
    "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"  // KOI8-R bytes, labelled windows-1251
    "Date: Sun, 05 Jan 2003 09:03:07 +0000\r\n"
    "Content-Type: multipart/mixed; boundary=b; charset=windows-1251\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n\r\n\r\n> q\r\n"
    "--b\r\nContent-Type: image/png; name=\"../../x.png\"\r\nContent-Transfer-Encoding: "
    "base64\r\n\r\nAAEC\r\n--b--\r\n";

TEST(MesgDisplayTest, ReceivedMessageFields) {
  TMimeMessage message;
  message.Parse(kReceived, false);
  const TMesgDisplay d = DisplayMesg(message, {});
  EXPECT_TRUE(d.ReadOnly);
  // The display name loses its quotes, while SenderText keeps the From value as written.
  // ToRealName and ToEmail come from the first recipient only.
  EXPECT_EQ(d.FromRealName, u"Smith, John");
  EXPECT_EQ(d.FromEmail, u"john@example.com");
  EXPECT_EQ(d.SenderText, u"\"Smith, John\" <john@example.com>");
  EXPECT_EQ(d.ToRealName, u"Ann");
  EXPECT_EQ(d.ToEmail, u"ann@example.com");
  EXPECT_EQ(d.To, u"Ann <ann@example.com>, bob@example.com");
  EXPECT_EQ(d.CC, u"Z\u00F6e <zoe@example.com>");
  EXPECT_FALSE(d.Date.empty());
  EXPECT_EQ(d.CharsetIndex, 15);  // windows-1251
  EXPECT_EQ(d.Subject, CharsetToWide("\xF0\xD2\xC9\xD7\xC5\xD4", CharsetNumber("windows-1251")));
  ASSERT_EQ(d.Attachments.size(), 1u);
  // Only the last path component of the name is kept. Part 1 is the attachment's index in Parts,
  // after the text part at 0.
  EXPECT_EQ(d.Attachments[0].FileName, "x.png");
  EXPECT_EQ(d.Attachments[0].Size, 3u);
  EXPECT_EQ(d.Attachments[0].Part, 1u);
}

TEST(MesgDisplayTest, ChosenCharsetDecodesEveryFieldAndTheBody) {
  TMimeMessage message;
  message.Parse(kReceived, false);
  // The charset passed as the third argument overrides the windows-1251 label for the subject and
  // the body alike.
  const TMesgDisplay d = DisplayMesg(message, {}, CharsetNumber("KOI8-R"));
  EXPECT_EQ(d.CharsetIndex, 23);
  EXPECT_EQ(d.Subject, u"\u041F\u0440\u0438\u0432\u0435\u0442");
  // The body's two empty lines before "> q" shrink to one with default options, leaving three
  // lines. The quote stays marked in third place.
  ASSERT_EQ(d.Body.Lines.size(), 3u);
  EXPECT_EQ(d.Body.Lines[0], u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(d.Body.Lines[1], u"");
  EXPECT_TRUE(d.Body.Quote[2]);
}

TEST(MesgDisplayTest, MessageWithoutRecipients) {
  TMimeMessage message;
  message.Parse("Subject: s\r\n\r\nbody\r\n", false);
  const TMesgDisplay d = DisplayMesg(message, {});
  EXPECT_EQ(d.ToRealName, u"");
  EXPECT_EQ(d.ToEmail, u"");
  // A message without a Content-Type charset reports CharsetIndex -1.
  EXPECT_EQ(d.CharsetIndex, -1);
}

TEST(MesgDisplayTest, RecipientNameWithoutAddressIsAName) {
  TMimeMessage message;
  message.Parse("To: \"New User\"\r\nSubject: s\r\n\r\nbody\r\n", false);
  const TMesgDisplay d = DisplayMesg(message, {});
  // A quoted name with no address fills the name field, leaves the email empty and shows in To
  // without its quotes.
  EXPECT_EQ(d.ToRealName, u"New User");
  EXPECT_EQ(d.ToEmail, u"");
  EXPECT_EQ(d.To, u"New User");
}

struct TNameCase {
  const char* Name;
  std::string Written;  // the part's file name as the message gives it
  std::string Saved;
};

class AttachmentNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(AttachmentNameTest, StaysInTheChosenFolder) {
  std::string message =
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: "
      "text/plain\r\n\r\nt\r\n--b\r\nContent-Type: application/octet-stream\r\n";
  // With no written name the part gets no Content-Disposition line at all, so the Missing row
  // tests the fallback name.
  if (!GetParam().Written.empty())
    message += "Content-Disposition: attachment; filename=\"" + GetParam().Written + "\"\r\n";
  message += "\r\ndata\r\n--b--\r\n";
  TMimeMessage parsed;
  parsed.Parse(message, false);
  const std::vector<TAttachmentInfo> list = MesgAttachments(parsed);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].FileName, GetParam().Saved);
}

// Per the rows: everything up to the last '/' or '\' is dropped; ".", ".." and a missing name
// become "attachment"; characters Windows forbids become '_', with "*?" in a row giving a single
// '_'.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentNameTest,
    ::testing::Values(TNameCase{"Plain", "report.pdf", "report.pdf"},
                      TNameCase{"Relative", "../../x", "x"},
                      TNameCase{"Absolute", "/etc/passwd", "passwd"},
                      TNameCase{"Backslashes", "..\\\\..\\\\boot.ini", "boot.ini"},
                      TNameCase{"DotDot", "..", "attachment"}, TNameCase{"Dot", ".", "attachment"},
                      TNameCase{"Missing", "", "attachment"},
                      TNameCase{"WindowsForbidden", "a:b*?.txt", "a_b_.txt"}),
    test::ByName());

TEST(AttachmentNamesTest, RepeatedNamesGetNumbers) {
  TMimeMessage message;
  message.AddAttachment("x.png", "1");
  // Repeats are found ignoring case. The second copy gets "-2" before its extension and keeps its
  // own case, and nameless parts go "attachment", then "attachment-2".
  message.AddAttachment("X.PNG", "22");
  message.AddAttachment("", "333");
  message.AddAttachment("", "4444");
  const std::vector<TAttachmentInfo> list = MesgAttachments(message);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].FileName, "x.png");
  EXPECT_EQ(list[1].FileName, "X-2.PNG");
  EXPECT_EQ(list[2].FileName, "attachment");
  EXPECT_EQ(list[3].FileName, "attachment-2");
  EXPECT_EQ(list[3].Size, 4u);
}

TEST(AttachmentNamesTest, NumberedLongNamesStillFitOneComponent) {
  TMimeMessage message;
  // The name is 304 characters. The first copy is cut to 251 + ".txt" = 255, and the numbered one
  // to 249 + "-2.txt" = 255, so the extension and number are kept and the name is shortened
  // instead.
  const std::string name = std::string(300, 'n') + ".txt";
  message.AddAttachment(name, "1");
  message.AddAttachment(name, "2");
  const std::vector<TAttachmentInfo> list = MesgAttachments(message);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].FileName, std::string(251, 'n') + ".txt");
  EXPECT_EQ(list[1].FileName, std::string(249, 'n') + "-2.txt");
}

TEST(AttachmentNamesTest, DeletingTheFirstAttachmentKeepsTheTextPart) {
  TMimeMessage message;
  message.Parse(kReceived, false);
  ASSERT_EQ(message.Parts()[0].Kind, TMimePartKind::Text);
  // DeleteAttachment counts attachments, not parts. Index 0 is the png at part 1, so the text part
  // at 0 must survive.
  message.DeleteAttachment(0);
  EXPECT_TRUE(MesgAttachments(message).empty());
  ASSERT_EQ(message.Parts().size(), 1u);
  EXPECT_EQ(message.Parts()[0].Kind, TMimePartKind::Text);
}

struct TRoundTripCase {
  const char* Name;
  std::u16string To, CC, BC;
  bool Attachment;
};

class StoreMesgTest : public ::testing::TestWithParam<TRoundTripCase> {};

// The fields are stored into a message, rendered and parsed again. Every field must come back, and
// the stored message reopens as editable (ReadOnly false).
TEST_P(StoreMesgTest, ReopensWithTheSameFields) {
  TMesgDisplay fields;
  fields.ReadOnly = false;
  fields.Charset = CharsetNumber("KOI8-R");
  fields.SenderText = u"Me <me@example.com>";
  fields.To = GetParam().To;
  fields.CC = GetParam().CC;
  fields.BC = GetParam().BC;
  fields.Subject = u"\u041F\u0440\u0438\u0432\u0435\u0442";
  fields.Body.Lines = {u"line one", u"", u"> \u043C\u0438\u0440"};
  TMimeMessage message;
  // The data holds a NUL, so its length of 3 is given explicitly. It must come back byte for byte
  // from its part.
  if (GetParam().Attachment) message.AddAttachment("data.bin", std::string("\0\1\2", 3));
  StoreMesg(fields, message);

  TMimeMessage reread;
  reread.Parse(message.Render(), false);
  const TMesgDisplay d = DisplayMesg(reread, {});
  EXPECT_FALSE(d.ReadOnly);
  EXPECT_EQ(d.Subject, fields.Subject);
  EXPECT_EQ(d.SenderText, fields.SenderText);
  EXPECT_EQ(d.To, fields.To);
  EXPECT_EQ(d.CC, fields.CC);
  EXPECT_EQ(d.BC, fields.BC);
  EXPECT_FALSE(d.Date.empty());
  EXPECT_EQ(d.Body.Lines, fields.Body.Lines);
  EXPECT_EQ(reread.CharSet(), "KOI8-R");
  // When present, the attachment must follow the text part, which stays at index 0.
  ASSERT_EQ(d.Attachments.size(), GetParam().Attachment ? 1u : 0u);
  if (GetParam().Attachment) {
    EXPECT_EQ(d.Attachments[0].FileName, "data.bin");
    EXPECT_EQ(reread.Parts()[d.Attachments[0].Part].Data, std::string("\0\1\2", 3));
    EXPECT_EQ(reread.Parts()[0].Kind, TMimePartKind::Text);
  }
}

// In CcOnly, the empty To and BC must come back empty rather than as stray headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreMesgTest,
    ::testing::Values(TRoundTripCase{"AllRecipients",
                                     u"Ann <ann@example.com>, \"Doe, Jo\" <jo@example.com>",
                                     u"cc@example.com", u"bc@example.com", false},
                      TRoundTripCase{"CcOnly", u"", u"cc@example.com", u"", false},
                      TRoundTripCase{"WithAttachment", u"ann@example.com", u"", u"", true}),
    test::ByName());

TEST(StoreMesgTest, LineBreaksInAFieldStartNoHeader) {
  TMesgDisplay fields;
  // A CR LF inside the subject must not start a Bcc header once the message is rendered and parsed
  // again.
  fields.Subject = u"a\r\nBcc: evil@example.com";
  TMimeMessage message;
  StoreMesg(fields, message);
  TMimeMessage reread;
  reread.Parse(message.Render(), false);
  EXPECT_FALSE(reread.Headers().Has("Bcc"));
}

TEST(SaveAsTextTest, LabelledFieldsThenTheBodyInUtf8) {
  test::TTempDir dir;
  TMesgDisplay fields;
  fields.SenderText = u"Me <me@example.com>";
  fields.To = u"you@example.com";
  fields.CC = u"cc@example.com";
  fields.Subject = u"\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600";
  fields.Date = u"today";
  fields.Body.Lines = {u"one", u"", u"two"};
  // The file is expected to hold From, To, CC, Subject and Date in that order, a blank line, then
  // the body. All lines end in CR LF and the text is UTF-8, with the supplementary character
  // written as four bytes.
  SaveMesgAsText(dir / "m.txt", fields);
  std::ifstream in(dir / "m.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "From: Me <me@example.com>\r\nTo: you@example.com\r\nCC: cc@example.com\r\n"
            "Subject: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80\r\n"
            "Date: today\r\n\r\none\r\n\r\ntwo\r\n");
}

TEST(MesgFileNameTest, ProposedFromTheSubject) {
  struct TCase {
    std::u16string Subject;
    std::string Expected;
  };
  // Colons and other characters a file name cannot hold become '_', a run of them giving one '_'.
  // An empty subject, or one that is only ".eml", gives "_".
  const TCase cases[] = {
      // Each prefix reads "re " followed by the blank that followed its colon.
      {u"Re: Re: lunch", "re  re  lunch"},
      {u"RE:FW: re:x", "re FW_ re x"},
      {u"Re: Re: a/b:c*?", "re  re  a_b_c_"},
      // Only a message's own extensions are dropped; other dots stay.
      {u"Meeting 10.30 notes", "Meeting 10.30 notes"},
      {u"minutes.eml", "minutes"},
      {u"draft.TXT", "draft"},
      {u"", "_"},
      {u".eml", "_"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProposedMesgFileName(c.Subject), c.Expected) << WideToUtf8(c.Subject);
}

TEST(MesgFileNameTest, ALongSubjectLeavesRoomForTheExtensionOnACharacterBoundary) {
  // 200 two-byte characters: 400 bytes of UTF-8.
  const std::string name = ProposedMesgFileName(std::u16string(200, u'\u00E9'));
  std::string expected;
  for (int i = 0; i < 125; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(name, expected);
  EXPECT_LE((name + ".eml").size(), 255u);
}

TEST(MesgFileNameTest, SavedAsEmlWithoutLosingAnyPartOfTheName) {
  EXPECT_EQ(EmlFileName("/m/a.eml"), "/m/a.eml");
  EXPECT_EQ(EmlFileName("/m/a.EML"), "/m/a.EML");
  // A name already ending in .eml, in any case, is kept. ".msg" is replaced and a name without an
  // extension gets ".eml". The dot in "10.30 notes" is not taken as an extension, so nothing of
  // that name is lost.
  EXPECT_EQ(EmlFileName("/m/a.msg"), "/m/a.eml");
  EXPECT_EQ(EmlFileName("/m/notes"), "/m/notes.eml");
  EXPECT_EQ(EmlFileName("/m/10.30 notes"), "/m/10.30 notes.eml");
}

}  // namespace
}  // namespace quenby
