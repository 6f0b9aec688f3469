// quenby read and quenby attachments: a message as the pane shows it, and
// its attachments listed and saved under safe names.
#include <gtest/gtest.h>

#include <filesystem>

#include "DbxFixture.h"
#include "TempDir.h"
#include "ToolRun.h"

namespace quenby::test {
namespace {

// An HTML-only text with a quote, in KOI8-R, and two attachments whose
// names try to leave the folder they are saved into.
const std::string kMessage =
    "From: Ann <ann@example.com>\r\n"
    "To: bob@example.com\r\n"
    "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"
    "Content-Type: multipart/mixed; boundary=b; charset=koi8-r\r\n\r\n"
    "--b\r\nContent-Type: text/html\r\n\r\n"
    "<p>Hi &amp; \xF0\xD2\xC9\xD7\xC5\xD4</p><p><br><br></p><blockquote>earlier</blockquote>\r\n"
    "--b\r\nContent-Type: image/png\r\nContent-Disposition: attachment; "
    "filename=\"../../x.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAEC/w==\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"/etc/passwd\"\r\n\r\nroot\r\n"
    "--b--\r\n";

// Fixture giving each test a fresh temporary folder. SetUp writes the sample message there as
// in/m.eml before any test body runs.
class ReadToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Dir.Path() + "in");
    WriteAll(Dir.Path() + "in/m.eml", kMessage);
  }
  // Inserts the store folder and the key "m.eml" right after the verb. For example, {"read",
  // "--raw-body"} becomes {"read", DIR/in, "m.eml", "--raw-body"}, so args must hold at least the
  // verb.
  TRun Run(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {Dir.Path() + "in", "m.eml"});
    return RunQuenby(args);
  }
  TTempDir Dir;
};

// The header lines come first, with Date left empty because the message has none. Next is the HTML
// body as text, indented by two spaces, with the blockquote marked "> > ". Each attachment is then
// listed by its last name part only, "../../x.png" as x.png and "/etc/passwd" as passwd, with its
// size in decoded bytes: AAEC/w== gives 4, and "root" is 4.
TEST_F(ReadToolTest, PrintsFieldsBodyWithQuoteMarksAndAttachments) {
  const TRun run = Run({"read"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "From: Ann <ann@example.com>\nTo: bob@example.com\n"
            "Subject: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\nDate: \n\n"
            "  Hi & \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n  \n> > earlier\n\n"
            "Attachment: x.png (image/png, 4 bytes)\n"
            "Attachment: passwd (application/octet-stream, 4 bytes)\n");
}

// --charset overrides the koi8-r named in the header.
TEST_F(ReadToolTest, ChosenCharsetAndRawBody) {
  const TRun run = Run({"read", "--charset", "windows-1251", "--raw-body"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The KOI8-R bytes read as windows-1251, every field and the body alike.
  const std::string misread = "\xD1\x80\xD0\xA2\xD0\x99\xD0\xA7\xD0\x95\xD0\xA4";
  EXPECT_NE(run.Out.find("Subject: " + misread + "\n"), std::string::npos) << run.Out;
  // With --raw-body the lines are not indented, the empty lines of the <br> paragraphs survive,
  // and the quote gets a single mark.
  EXPECT_NE(run.Out.find("\nHi & " + misread + "\n\n\n\n> earlier\n"), std::string::npos)
      << run.Out;
  // An unknown charset is a usage error: exit 2, with the diagnostic as the first line of standard
  // error.
  const TRun bad = Run({"read", "--charset", "no-such-charset"});
  EXPECT_EQ(bad.Code, 2);
  EXPECT_EQ(bad.Err.substr(0, bad.Err.find('\n')), "quenby: unknown charset 'no-such-charset'");
}

TEST_F(ReadToolTest, TheOptionsFolderSwitchesFiltersAndMarks) {
  WriteAll(Dir.Path() + "in/f.eml",
           "Subject: s\r\n\r\nHello all,\r\nText\r\n\r\n\r\n> q\r\n-----\r\n"
           "Buy our stuff now\r\nsignature\r\n");
  std::filesystem::create_directory(Dir.Path() + "options");
  WriteAll(Dir.Path() + "options/atcdict.txt", "buy our stuff now\r\n");
  // Rewrites options.ini for each call and returns only what follows the first empty line, that
  // is, the body.
  const auto body = [&](const std::string& ini) {
    WriteAll(Dir.Path() + "options/options.ini", "[Options]\r\n" + ini);
    const TRun run =
        RunQuenby({"read", Dir.Path() + "in", "f.eml", "--options", Dir.Path() + "options"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    return run.Out.substr(run.Out.find("\n\n") + 2);
  };
  // With the defaults, the greeting line goes, the two empty lines merge into one, the quote is
  // marked "> > ", and everything from the dictionary phrase's block on is cut. Turning the four
  // settings off keeps every line, indented as is.
  EXPECT_EQ(body(""), "  Text\n  \n> > q\n");
  EXPECT_EQ(body("GreetingFilter=0\r\nAdvertismentFilter=0\r\nMarkQuote=0\r\n"
                 "DeleteDoubleReturn=0\r\n"),
            "  Hello all,\n  Text\n  \n  \n  > q\n  -----\n  Buy our stuff now\n  signature\n");
  // Without an options folder there is no dictionary to cut at.
  const TRun plain = RunQuenby({"read", Dir.Path() + "in", "f.eml"});
  EXPECT_NE(plain.Out.find("  Buy our stuff now\n"), std::string::npos) << plain.Out;
  // The greeting is still removed without an options folder, so that filter does not depend on it.
  EXPECT_EQ(plain.Out.find("Hello all"), std::string::npos) << plain.Out;
}

// The list is tab-separated under a header row. --save creates out/sub and writes each
// attachment's decoded bytes.
TEST_F(ReadToolTest, AttachmentsListedAndSavedAsDecodedBytes) {
  const TRun list = Run({"attachments"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(list.Out,
            "name\ttype\tsize\nx.png\timage/png\t4\npasswd\tapplication/octet-stream\t4\n");

  const TRun save = Run({"attachments", "--save", Dir.Path() + "out/sub"});
  ASSERT_EQ(save.Code, 0) << save.Err;
  EXPECT_EQ(ReadAll(Dir.Path() + "out/sub/x.png"), std::string("\0\1\2\xFF", 4));
  EXPECT_EQ(ReadAll(Dir.Path() + "out/sub/passwd"), "root");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
    files += entry.is_regular_file();
  // Three regular files are expected in the whole temporary tree: in/m.eml and the two saved
  // attachments, so neither escaped name landed anywhere else.
  EXPECT_EQ(files, 3u) << "nothing written outside the chosen folder";
}

// in/x.png already exists where the first attachment would be saved. The tool must exit 1 and
// leave that file's bytes untouched.
TEST_F(ReadToolTest, AnAttachmentNeverReplacesAMessageBeingRead) {
  WriteAll(Dir.Path() + "in/x.png", "Subject: a message file\r\n\r\nkept\r\n");
  const TRun save = Run({"attachments", "--save", Dir.Path() + "in"});
  EXPECT_EQ(save.Code, 1);
  EXPECT_EQ(ReadAll(Dir.Path() + "in/x.png"), "Subject: a message file\r\n\r\nkept\r\n");
}

}  // namespace
}  // namespace quenby::test
