// Which text of a message is its body, and how it is decoded.
#include <gtest/gtest.h>

#include <string>

#include "TestNames.h"
#include "platform/LegacyCodePage.h"
#include "settings/WideText.h"
#include "text/CharsetConvert.h"
#include "text/MesgBody.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// Format is the kind of body ChooseMesgBody must pick, and Text is the decoded body as UTF-8.
struct TBodyCase {
  const char* Name;
  std::string Message;
  TBodyFormat Format;
  std::string Text;  // UTF-8
};

class MesgBodyTest : public ::testing::TestWithParam<TBodyCase> {};

TEST_P(MesgBodyTest, ChoosesAndDecodes) {
  TMimeMessage message;
  message.Parse(GetParam().Message, false);
  // The same parsed message is checked twice: once for which part is chosen and once for the text
  // it decodes to.
  EXPECT_EQ(ChooseMesgBody(message).Format, GetParam().Format);
  EXPECT_EQ(WideToUtf8(MesgBodyText(message)), GetParam().Text);
}

// Alternative parts with html first and plain second. Only the outer Content-Type names a charset,
// so the plain part, which names none, is read as koi8-r.
const std::string kAlternative =
    "Content-Type: multipart/alternative; boundary=b; charset=koi8-r\r\n\r\n"
    "--b\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n--b--\r\n";

// Per the rows: html is used only when no plain part exists, and is converted to lines with
// entities resolved. A plain body starting with "{\rtf1" after leading blanks is treated as RTF.
// Plain text loses leading and trailing empty lines and trailing blanks, so "b " becomes "b". A
// message with no text part gives an empty Plain body.
INSTANTIATE_TEST_SUITE_P(
    Cases, MesgBodyTest,
    ::testing::Values(
        // The plain part comes second and names no charset: the message's.
        TBodyCase{"PlainPreferredOverHtml", kAlternative, TBodyFormat::Plain,
                  "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        TBodyCase{"HtmlOnlyPartIsConverted",
                  "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                  "Content-Type: text/html; charset=windows-1251\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                  "<html><body><p>=CF=F0=E8=E2=E5=F2 &amp;</p><p>two</p></body></html>\r\n"
                  "--b\r\nContent-Type: image/png\r\n\r\nxx\r\n--b--\r\n",
                  TBodyFormat::Html, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &\n\ntwo"},
        TBodyCase{"HtmlMessageBody", "Content-Type: text/html\r\n\r\n<div>a</div><div>b</div>\r\n",
                  TBodyFormat::Html, "a\nb"},
        TBodyCase{"RtfPart",
                  "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                  "Content-Type: text/rtf\r\n\r\n{\\rtf1\\ansi one\\par two}\r\n--b--\r\n",
                  TBodyFormat::Rtf, "one\ntwo"},
        TBodyCase{"PlainBodyThatIsRtf", "Subject: s\r\n\r\n  {\\rtf1 x\\line y}\r\n",
                  TBodyFormat::Rtf, "x\ny"},
        TBodyCase{"PlainBodyTrimmed", "Subject: s\r\n\r\n\r\n  a\r\n\r\nb \r\n\r\n",
                  TBodyFormat::Plain, "a\n\nb"},
        TBodyCase{"NoTextAtAll",
                  "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                  "Content-Type: image/png\r\n\r\nxx\r\n--b--\r\n",
                  TBodyFormat::Plain, ""}),
    test::ByName());

TEST(MesgBodyCharsetTest, ForcedCharsetWinsOverTheLabel) {
  TMimeMessage message;
  message.Parse(kAlternative, false);
  // A forced windows-1251 overrides the koi8-r label. The expected line is those same bytes read
  // by CharsetToWide as windows-1251, not the koi8-r text.
  const std::vector<std::u16string> lines = MesgBodyLines(message, CharsetNumber("windows-1251"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], CharsetToWide("\xF0\xD2\xC9\xD7\xC5\xD4", CharsetNumber("windows-1251")));
}

// The UTF-8 reading takes ASCII bytes as they are only where the decoding
// would give them back: never in charsets that give ASCII bytes other
// meanings, whatever the legacy code page.
TEST(MesgBodyCharsetTest, Utf8ReadingIsTheDecodedText) {
  // The charsets include an empty label, an unknown name, stateful encodings and ones not built on
  // ASCII.
  const char* charsets[] = {"",          "us-ascii",       "UTF-8", "koi8-r",     "windows-1251",
                            "shift_jis", "iso-2022-jp",    "utf-7", "hz-gb-2312", "ibm037",
                            "utf-16",    "no-such-charset"};
  // The bodies contain escape sequences, a NUL (hence the explicit length 11, so the string does
  // not stop at it), a non-ASCII byte, lone CRs and an empty body.
  const std::string bodies[] = {
      " \r\n\tplain text\r\nsecond line \x01\r\n",
      "+AGEAYgBj- utf-7 and ~{<:Ky2;S{#,~} hz",
      "\x1b$B$3$s$K$A$O\x1b(B and \\ yen ~ tilde",
      std::string("nul\0inside", 11),
      "\xe9 not ascii",
      "lone\rCR\r\rinside\r",
      "\r\r\n",
      "",
  };
  // Bodies with an empty or unknown charset fall back to the legacy page, so the legacy page is
  // varied as well, including pages that do not read ASCII bytes as ASCII.
  for (const char* legacy : {"windows-1251", "utf-7", "ibm037"}) {
    SetLegacyCodePage(legacy);
    for (const char* charset : charsets)
      for (const std::string& bytes : bodies) {
        const TMesgBody body{TBodyFormat::Plain, bytes, charset};
        SCOPED_TRACE(std::string(legacy) + " " + charset + " " + bytes);
        // The direct UTF-8 decoding must equal decoding to UTF-16 and then converting. That gives
        // 3 × 12 × 8 = 288 combinations, each traced by its legacy page, charset and bytes.
        EXPECT_EQ(DecodeMesgBodyUtf8(body), Utf16ToUtf8(DecodeMesgBody(body)));
      }
  }
  // Empties the legacy page again so later tests do not inherit the last one set, ibm037.
  SetLegacyCodePage({});
}

}  // namespace
}  // namespace quenby
