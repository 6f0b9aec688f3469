// The attachment flag read off a message's structure at listing time must
// say what the full parse's classification says.
#include <gtest/gtest.h>

#include <string>

#include "TestNames.h"
#include "text/AttachmentScan.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// One message and whether it has an attachment; Name labels the instantiated test through
// test::ByName.
struct TScanCase {
  std::string Name;
  std::string Message;
  bool Attachment;
};

// Wraps the parts in a multipart message with boundary b1, a preamble before them, and the closing
// delimiter and an epilogue after them. Each part passed in must start with its own --b1 line.
std::string Mixed(const std::string& parts, const std::string& type = "multipart/mixed") {
  return "Subject: s\r\nContent-Type: " + type + "; boundary=\"b1\"\r\n\r\npreamble\r\n" + parts +
         "--b1--\r\nepilogue\r\n";
}

const std::string kText = "--b1\r\nContent-Type: text/plain\r\n\r\nhello\r\n";
const std::string kHtml = "--b1\r\nContent-Type: text/html\r\n\r\n<p>hello</p>\r\n";

class AttachmentScanTest : public ::testing::TestWithParam<TScanCase> {};

TEST_P(AttachmentScanTest, AgreesWithTheFullParse) {
  const TScanCase& c = GetParam();
  TMimeMessage message;
  message.Parse(c.Message, false);
  // The full parse and the header-based scan must both give the expected answer.
  EXPECT_EQ(message.AttachmentCount() > 0, c.Attachment) << "the full parse";
  THeaderLines headers;
  // Parse returns the offset where the body starts, and the scan sees only that body.
  const std::size_t body = headers.Parse(c.Message);
  EXPECT_EQ(HasAttachmentPart(headers, std::string_view(c.Message).substr(body)), c.Attachment);
}

// Any first bytes of the body either leave the answer open or give the
// whole body's: a part header cut short is not judged.
TEST_P(AttachmentScanTest, FirstBytesNeverContradictTheWhole) {
  const TScanCase& c = GetParam();
  THeaderLines headers;
  const std::string_view body = std::string_view(c.Message).substr(headers.Parse(c.Message));
  // Every prefix length from 0 to the whole body, inclusive, is tried; an empty optional means the
  // prefix does not decide yet.
  for (std::size_t n = 0; n <= body.size(); ++n) {
    if (const auto settled = AttachmentPartInPrefix(headers, body.substr(0, n))) {
      ASSERT_EQ(*settled, c.Attachment) << "first " << n << " bytes";
    }
  }
  // The whole body must decide rather than leave the answer open.
  EXPECT_TRUE(AttachmentPartInPrefix(headers, body).has_value()) << "the whole body settles it";
}

// The cases cover a single part typed by Content-Type, alternative text only, text made an
// attachment by a file name, a name parameter or the attachment disposition, embedded messages,
// nested multiparts, a boundary that only begins like b1, a part in the epilogue, and a last part
// with no closing delimiter.
INSTANTIATE_TEST_SUITE_P(
    Structures, AttachmentScanTest,
    ::testing::Values(
        TScanCase{"PlainText", "Subject: s\r\n\r\nhello\r\n", false},
        TScanCase{"SinglePartPdf", "Content-Type: application/pdf\r\n\r\nJVBERi0=\r\n", true},
        TScanCase{"MixedWithOneTextPart", Mixed(kText), false},
        TScanCase{"MixedWithAPdf",
                  Mixed(kText + "--b1\r\nContent-Type: application/pdf\r\n\r\nJVBERi0=\r\n"), true},
        TScanCase{"Alternative", Mixed(kText + kHtml, "multipart/alternative"), false},
        TScanCase{"TextWithAFileName",
                  Mixed(kText + "--b1\r\nContent-Type: text/plain\r\nContent-Disposition: "
                                "inline; filename=\"a.txt\"\r\n\r\nx\r\n"),
                  true},
        TScanCase{"TextNamedInItsType",
                  Mixed("--b1\r\nContent-Type: text/plain; name*=utf-8''a.txt\r\n\r\nx\r\n"), true},
        TScanCase{"TextDisposedAsAttachment",
                  Mixed("--b1\r\nContent-Type: text/plain\r\nContent-Disposition: "
                        "attachment\r\n\r\nx\r\n"),
                  true},
        TScanCase{"EmbeddedMessage",
                  Mixed(kText + "--b1\r\nContent-Type: message/rfc822\r\n\r\nSubject: "
                                "inner\r\n\r\nbody\r\n"),
                  true},
        TScanCase{"NestedImage",
                  Mixed("--b1\r\nContent-Type: multipart/related; boundary=b2\r\n\r\n"
                        "--b2\r\nContent-Type: text/html\r\n\r\n<img>\r\n"
                        "--b2\r\nContent-Type: image/png\r\n\r\niVBO\r\n--b2--\r\n"),
                  true},
        // "--b1x" is not the boundary "b1"; the part after the closing
        // delimiter is epilogue.
        TScanCase{"LongerBoundaryAndEpilogue",
                  Mixed(kText + "--b1x\r\nContent-Type: image/png\r\n\r\n") +
                      "--b1\r\nContent-Type: image/png\r\n\r\n",
                  false},
        TScanCase{"UnclosedLastPart",
                  "Content-Type: multipart/mixed; boundary=b1\r\n\r\n" + kText +
                      "--b1\r\nContent-Type: application/zip\r\n\r\nUEsD",
                  true}),
    test::ByName());

}  // namespace
}  // namespace quenby
