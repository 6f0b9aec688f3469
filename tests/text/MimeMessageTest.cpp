// The MIME message object: reading whole or headers only, the program's
// part classification, decoding of header fields, and writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "TestNames.h"
#include "model/FastMemoryStream.h"
#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "text/CharsetConvert.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

// Builds the path of a file in the "mime" folder under the test data directory.
std::string Fixture(const char* name) {
  return (fs::path(QUENBY_TEST_DATA) / "mime" / name).string();
}

// Every test in this fixture runs with windows-1251 as the legacy code page. TearDown clears it so
// that tests outside the fixture do not inherit it.
class MimeMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLegacyCodePage("windows-1251"); }
  void TearDown() override { SetLegacyCodePage({}); }
  TMimeMessage Message;
};

// Parts keep their raw lines, surrounding blanks included, and an empty Charset when the part
// names none. The trimming and the fallback to the message charset happen in GetMesgText. Body
// lines stay empty because the content lives in the parts.
TEST_F(MimeMessageTest, ReadsMultipartWithTheProgramsClassification) {
  Message.LoadFromFile(Fixture("mixed-two-texts.eml"), false);
  ASSERT_EQ(Message.Parts().size(), 3u);
  EXPECT_EQ(Message.TextPartCount(), 2u);
  EXPECT_EQ(Message.AttachmentCount(), 1u);
  const TMimePart& first = Message.Parts()[0];
  EXPECT_EQ(first.Kind, TMimePartKind::Text);
  EXPECT_EQ(first.Charset, "");
  EXPECT_EQ(first.Lines, std::vector<std::string>{"  First text part.  "});
  EXPECT_EQ(Message.Parts()[1].Lines, std::vector<std::string>{"Second \xC3\xA9"});
  const TMimePart& image = Message.Parts()[2];
  EXPECT_EQ(image.Kind, TMimePartKind::Attachment);
  EXPECT_EQ(image.ContentType, "image/png");
  EXPECT_EQ(image.FileName, "x.png");  // "../../x.png" reduced to its name
  EXPECT_EQ(image.Data.substr(1, 3), "PNG");
  EXPECT_TRUE(Message.BodyLines().empty());
}

TEST_F(MimeMessageTest, DecodesTheHeaderFields) {
  // true loads headers only. The encoded subject, a display name containing a comma, both
  // recipients, the message id, priority, charset and date all come from the header block alone.
  Message.LoadFromFile(Fixture("mixed-two-texts.eml"), true);
  EXPECT_EQ(Message.DecodeText(Message.RawSubject()), u"Grüße aus Köln");
  const auto from = Message.From();
  ASSERT_EQ(from.size(), 1u);
  EXPECT_EQ(Message.DecodeName(from[0]), u"Doe, John");
  EXPECT_EQ(from[0].Address, "john@example.com");
  const auto to = Message.Recipients();
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[1].Address, "bob@example.net");
  EXPECT_EQ(Message.MsgId(), "abc@example.com");
  EXPECT_EQ(Message.Priority(), mpHigh);
  EXPECT_EQ(Message.CharSet(), "iso-8859-2");
  EXPECT_NE(Message.Date(), 0);
  // Headers only: no parts and no body.
  EXPECT_TRUE(Message.Parts().empty());
  EXPECT_TRUE(Message.BodyLines().empty());
}

TEST_F(MimeMessageTest, RawKoi8HeadersUseTheMessageCharset) {
  // Subject and sender name are 8-bit bytes with no encoded word, so DecodeText and DecodeName
  // read them in the message's own charset. MesgTextToWide converts the body bytes by the charset
  // passed to it.
  Message.LoadFromFile(Fixture("koi8-raw-subject.eml"), false);
  EXPECT_EQ(Message.DecodeText(Message.RawSubject()), u"Привет, мир");
  EXPECT_EQ(Message.DecodeName(Message.From().at(0)), u"Иван");
  ASSERT_EQ(Message.BodyLines().size(), 1u);
  EXPECT_EQ(MesgTextToWide(Message.BodyLines()[0], Message.CharSet()), u"Текст письма");
}

struct TBodyCharsetCase {
  std::string Name;
  std::string Charset;
  bool AsciiCompatible;
};

class HeaderCharsetTest : public ::testing::TestWithParam<TBodyCharsetCase> {};

TEST_P(HeaderCharsetTest, HeaderBytesTakeTheBodysCharsetOnlyWhenItReadsAscii) {
  // Plain ASCII headers of a UTF-16 body read as UTF-16 would be garbage;
  // the 8-bit name is windows-1251 "Иван" either way here.
  SetLegacyCodePage("windows-1251");
  TMimeMessage message;
  // Only the body charset changes between rows. The ASCII subject must read the same in every row.
  message.Parse("Content-Type: text/plain; charset=" + GetParam().Charset +
                    "\r\nSubject: Hello there\r\nFrom: \xC8\xE2\xE0\xED <i@x.example>\r\n\r\nx",
                true);
  EXPECT_EQ(IsAsciiCompatible(message.CharsetNumber()), GetParam().AsciiCompatible);
  EXPECT_EQ(message.DecodeText(message.RawSubject()), u"Hello there");
  if (!GetParam().AsciiCompatible) {
    // For a charset that does not read ASCII, the header charset number is 0, and 8-bit header
    // bytes fall back to the legacy code page set above.
    EXPECT_EQ(message.HeaderCharsetNumber(), 0);
    EXPECT_EQ(message.DecodeName(message.From().at(0)), u"Иван");
  }
  SetLegacyCodePage({});
}

// iso-2022-jp counts as ASCII-compatible here along with koi8-r and utf-8; each UTF-16 and UTF-32
// form does not.
INSTANTIATE_TEST_SUITE_P(MimeMessage, HeaderCharsetTest,
                         ::testing::ValuesIn(std::vector<TBodyCharsetCase>{
                             {"Utf16", "utf-16", false},
                             {"Utf16LittleEndian", "UTF-16LE", false},
                             {"Utf32", "utf-32", false},
                             {"Koi8", "koi8-r", true},
                             {"Utf8", "utf-8", true},
                             {"Iso2022Jp", "iso-2022-jp", true},
                         }),
                         test::ByName());

// A message whose whole body is an image is given one attachment part, named from its headers,
// instead of body lines.
TEST_F(MimeMessageTest, AWholeImageMessageIsAnAttachment) {
  Message.LoadFromFile(Fixture("image-only.eml"), false);
  ASSERT_EQ(Message.Parts().size(), 1u);
  EXPECT_EQ(Message.Parts()[0].Kind, TMimePartKind::Attachment);
  EXPECT_EQ(Message.Parts()[0].FileName, "pic.png");
  EXPECT_TRUE(Message.BodyLines().empty());
}

// One row: a single header line and the priority expected from it.
struct TPriorityCase {
  const char* Name;
  const char* Header;
  TMessagePriority Expected;
};

class PriorityTest : public ::testing::TestWithParam<TPriorityCase> {};

TEST_P(PriorityTest, ReadsThePriorityHeaders) {
  TMimeMessage message;
  message.Parse(std::string(GetParam().Header) + "\r\n\r\nbody", true);
  EXPECT_EQ(message.Priority(), GetParam().Expected);
}

// A comment after the X-Priority digit is tolerated. X-MSMail-Priority and Importance use words.
// An unreadable value, or no priority header at all, gives normal.
INSTANTIATE_TEST_SUITE_P(
    Headers, PriorityTest,
    ::testing::Values(TPriorityCase{"XPriorityHighest", "X-Priority: 1", mpHighest},
                      TPriorityCase{"XPriorityLowest", "X-Priority: 5 (Lowest)", mpLowest},
                      TPriorityCase{"MsMailLow", "X-MSMail-Priority: Low", mpLow},
                      TPriorityCase{"ImportanceHigh", "Importance: high", mpHigh},
                      TPriorityCase{"Garbage", "X-Priority: urgent!", mpNormal},
                      TPriorityCase{"None", "Subject: x", mpNormal}),
    test::ByName());

TEST_F(MimeMessageTest, HeadersOnlyStopsAtTheFirstEmptyLine) {
  TFastMemoryStream stream(4096);
  // A 100,000-byte body follows a one-field header. Reading headers only must stop at the blank
  // line, so the position stays below 20,000.
  std::string text = "Subject: big\r\n\r\n" + std::string(100000, 'x');
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  stream.SetPosition(0);
  Message.LoadFromStream(stream, true);
  EXPECT_EQ(Message.Headers().Value("Subject"), "big");
  // Read in pieces: the body was not read through.
  EXPECT_LT(stream.Position(), 20000);
}

TEST_F(MimeMessageTest, AnEmptyMessageRaisesTheStreamError) {
  try {
    // The third argument names the source. The error carries it as Path and reports the Stream
    // kind. A missing file raises the same error type.
    Message.Parse("", false, "empty.eml");
    FAIL() << "no error";
  } catch (const EStreamError& error) {
    EXPECT_EQ(error.Kind(), TStreamErrorKind::Stream);
    EXPECT_EQ(error.Path(), "empty.eml");
  }
  EXPECT_THROW(Message.LoadFromFile(Fixture("no-such-file.eml"), true), EStreamError);
}

TEST_F(MimeMessageTest, ReadsCrOnlyLineEnds) {
  // A lone CR ends a line in both header and body, and "\r\r" is the blank line that separates
  // them.
  Message.Parse("Subject: old mac\rFrom: a@b.c\r\rline one\rline two\r", false);
  EXPECT_EQ(Message.Headers().Value("Subject"), "old mac");
  EXPECT_EQ(Message.From().at(0).Address, "a@b.c");
  EXPECT_EQ(Message.BodyLines(), (std::vector<std::string>{"line one", "line two"}));
}

TEST_F(MimeMessageTest, WritesCrLfAndHeaderBytesAsTheyAre) {
  // The fixture has LF line ends and a folded X-Mailer. Render writes CRLF throughout, keeps the
  // fold as read and writes the 8-bit subject bytes unchanged.
  Message.LoadFromFile(Fixture("lf-folded-mailer.eml"), false);
  Message.Headers().Set("Subject", "\xF0\xD2\xC9");  // 8-bit, no encoded word
  const std::string out = Message.Render();
  EXPECT_EQ(out,
            "From: a@example.com\r\nSubject: \xF0\xD2\xC9\r\nX-Mailer: Other\r\n  Mailer "
            "1.0\r\nUnsent: 1\r\n"
            "\r\nBody line one\r\nBody line two\r\n");
  // Written again, it reads back the same.
  TMimeMessage again;
  again.Parse(out, false);
  // Field names match without regard to case: "subject" finds "Subject".
  EXPECT_EQ(again.Headers().Value("subject"), "\xF0\xD2\xC9");
  EXPECT_EQ(again.BodyLines(), Message.BodyLines());
}

// A koi8-r message with an 8-bit subject, two body lines and an attachment whose name carries a
// path. The output must use only CRLF line ends and read back as one text part plus one
// attachment.
TEST_F(MimeMessageTest, AComposedMessageReadsBack) {
  Message.Headers().Add("Subject", "\xF0\xD2\xC9\xD7\xC5\xD4");
  Message.SetCharSet("koi8-r");
  Message.SetBodyLines({"\xF4\xC5\xCB\xD3\xD4", "second line"});
  Message.AddAttachment("../secret/notes.txt", "attached text\n");
  const std::string out = Message.Render();
  // Each LF found must have a CR just before it.
  for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1))
    ASSERT_EQ(out[at - 1], '\r') << "bare LF at " << at;

  TMimeMessage back;
  back.Parse(out, false);
  EXPECT_EQ(back.DecodeText(back.RawSubject()), u"Привет");
  ASSERT_EQ(back.Parts().size(), 2u);
  EXPECT_EQ(back.Parts()[0].Kind, TMimePartKind::Text);
  EXPECT_EQ(back.Parts()[0].Charset, "koi8-r");
  EXPECT_EQ(back.Parts()[0].Lines,
            (std::vector<std::string>{"\xF4\xC5\xCB\xD3\xD4", "second line"}));
  // The "../secret/" directory part is dropped, leaving only the bare name.
  EXPECT_EQ(back.Parts()[1].FileName, "notes.txt");
  EXPECT_EQ(back.Parts()[1].Data, "attached text\n");
}

TEST_F(MimeMessageTest, EditingAReadMessageKeepsItsAttachments) {
  // Setting body lines on a read multipart message replaces both text parts with one new text
  // part. That part keeps iso-8859-2, and the PNG attachment is kept too, so three parts become
  // two.
  Message.LoadFromFile(Fixture("mixed-two-texts.eml"), false);
  Message.SetBodyLines({"new text"});
  TMimeMessage back;
  back.Parse(Message.Render(), false);
  ASSERT_EQ(back.Parts().size(), 2u);
  EXPECT_EQ(back.Parts()[0].Lines, std::vector<std::string>{"new text"});
  EXPECT_EQ(back.Parts()[0].Charset, "iso-8859-2");
  EXPECT_EQ(back.Parts()[1].ContentType, "image/png");
  EXPECT_EQ(back.Parts()[1].FileName, "x.png");
  EXPECT_EQ(back.Parts()[1].Data, Message.Parts()[0].Data);
  // The old MIME headers gave way to the generated ones. The new boundary
  // is random and may hold "b1" anywhere, so only the whole old one counts.
  EXPECT_EQ(back.Headers().Value("Subject"), Message.Headers().Value("Subject"));
  EXPECT_FALSE(std::regex_search(back.Headers().Value("Content-Type"),
                                 std::regex(R"(boundary="?b1("|;|\s|$))")));

  // Index 0 counts attachments here. Once the only attachment is gone, the same index is out of
  // range and raises EListError.
  Message.DeleteAttachment(0);
  EXPECT_EQ(Message.AttachmentCount(), 0u);
  EXPECT_THROW(Message.DeleteAttachment(0), EListError);
}

TEST_F(MimeMessageTest, TextNestedInAlternativeIsFound) {
  // Parts are collected through nested multiparts. The plain and html alternatives become two Text
  // parts, while the embedded message/rfc822 stays one attachment holding its raw text.
  Message.Parse(
      "Content-Type: multipart/mixed; boundary=outer\r\n\r\n"
      "--outer\r\nContent-Type: multipart/alternative; boundary=inner\r\n\r\n"
      "--inner\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\nplain\r\n"
      "--inner\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--inner--\r\n"
      "--outer\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\nhi\r\n--outer--\r\n",
      false);
  ASSERT_EQ(Message.Parts().size(), 3u);
  EXPECT_EQ(Message.Parts()[0].Lines, std::vector<std::string>{"plain"});
  EXPECT_EQ(Message.Parts()[0].Charset, "koi8-r");
  EXPECT_EQ(Message.Parts()[1].Kind, TMimePartKind::Text);
  EXPECT_EQ(Message.Parts()[2].Kind, TMimePartKind::Attachment);
  EXPECT_EQ(Message.Parts()[2].ContentType, "message/rfc822");
  EXPECT_NE(Message.Parts()[2].Data.find("Subject: inner\r\n"), std::string::npos);
}

// Directory parts after either kind of slash, control characters, and surrounding blanks and
// trailing dots are removed. A name with nothing left becomes "attachment".
TEST(SafeFileNameTest, KeepsOnlyABareName) {
  EXPECT_EQ(SafeFileName("../../x.png"), "x.png");
  EXPECT_EQ(SafeFileName("C:\\Windows\\evil.exe"), "evil.exe");
  EXPECT_EQ(SafeFileName("a\x01\nb.txt"), "ab.txt");
  EXPECT_EQ(SafeFileName(".."), "attachment");
  EXPECT_EQ(SafeFileName("dir/"), "attachment");
  EXPECT_EQ(SafeFileName(" report.pdf. "), "report.pdf");
}

// Every message of the mime4j test set, many of them malformed: each one
// parses, or fails with the stream error; none crashes.
TEST(MimeCorpusTest, Mime4jMessagesParseOrRaise) {
  // QUENBY_CORPUS names an external corpus folder. If the folder is absent, the test is skipped
  // rather than failed.
  const fs::path folder = fs::path(QUENBY_CORPUS) / "eml" / "mime4j";
  if (!fs::exists(folder)) GTEST_SKIP() << "corpus not present: " << folder;
  int parsed = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    TMimeMessage message;
    try {
      message.LoadFromFile(entry.path().string(), false);
      ++parsed;
      // Each message that parses is rendered and parsed again, and must keep the same part count.
      TMimeMessage again;
      again.Parse(message.Render(), false);
      EXPECT_EQ(again.Parts().size(), message.Parts().size()) << entry.path();
    } catch (const EStreamError& error) {
      SUCCEED() << error.what();
    }
  }
  // At least 30 files must parse, so a parser that raises on everything cannot pass.
  EXPECT_GE(parsed, 30);
}

// One corpus row: the file name, the decoded subject, the first sender address ("" for none), and
// the expected text and attachment counts.
struct TCorpusCase {
  const char* Name;
  const char* File;
  std::u16string Subject;
  const char* FromAddress;
  std::size_t Texts;
  std::size_t Attachments;
};

class MimeCorpusCaseTest : public ::testing::TestWithParam<TCorpusCase> {};

TEST_P(MimeCorpusCaseTest, MatchesTheFile) {
  const TCorpusCase& row = GetParam();
  const fs::path file = fs::path(QUENBY_CORPUS) / "eml" / "mime4j" / row.File;
  if (!fs::exists(file)) GTEST_SKIP() << "corpus not present: " << file;
  TMimeMessage message;
  message.LoadFromFile(file.string(), false);
  EXPECT_EQ(message.DecodeText(message.RawSubject()), row.Subject);
  const auto from = message.From();
  // A message without a From header compares as "".
  EXPECT_EQ(from.empty() ? "" : from[0].Address, std::string(row.FromAddress));
  EXPECT_EQ(message.TextPartCount(), row.Texts);
  EXPECT_EQ(message.AttachmentCount(), row.Attachments);
}

TEST(MimeCorpusTest, EncodedWordFileNameIsDecoded) {
  // The attachment name is an encoded word. Decoded, it is stored in FileName as UTF-8, which
  // Utf8ToWide turns into UTF-16.
  const fs::path file = fs::path(QUENBY_CORPUS) / "eml" / "mime4j" / "russian-headers.msg";
  if (!fs::exists(file)) GTEST_SKIP() << "corpus not present: " << file;
  TMimeMessage message;
  message.LoadFromFile(file.string(), false);
  ASSERT_EQ(message.Parts().size(), 1u);
  EXPECT_EQ(Utf8ToWide(message.Parts()[0].FileName), u"Список.doc");
}

// A single-part plain message counts no text part, since its text lies in the body lines. Only
// parts of a multipart message add to TextPartCount and AttachmentCount.
INSTANTIATE_TEST_SUITE_P(
    Mime4j, MimeCorpusCaseTest,
    ::testing::Values(
        TCorpusCase{"BasicPlain", "basic-plain.msg", u"Simple Subject", "foo@example.com", 0, 0},
        TCorpusCase{"BadSeparator", "basic-plain-with-bad-header-separator.msg", u"Simple Subject",
                    "foo@example.com", 0, 0},
        TCorpusCase{"NoHeader", "malformedHeader-noheader.msg", u"", "", 0, 0},
        TCorpusCase{"RussianHeaders", "russian-headers.msg", u"A simple subject", "", 0, 1},
        TCorpusCase{"SimpleAttachment", "simple-attachment.msg",
                    u"Here is the attachment I was waiting for.", "bar@example.com", 1, 1}),
    test::ByName());

}  // namespace
}  // namespace quenby
