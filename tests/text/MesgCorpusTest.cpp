// Real messages from the shared corpus shown as the pane shows them; the
// tests skip themselves when the corpus is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/CharsetConvert.h"
#include "text/MesgDisplay.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

// The corpus root comes from the QUENBY_CORPUS macro. Each test checks for its own subfolder and
// skips itself if that folder is missing.
const fs::path kCorpus = QUENBY_CORPUS;

// Reads the whole file in binary mode, so line ends reach the parser unchanged. A file that cannot
// be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MesgCorpusTest, CyrillicBodiesAndSubjectsInEachCharset) {
  if (!fs::exists(kCorpus / "cyrillic")) GTEST_SKIP() << "no corpus at " << kCorpus;
  const std::u16string expected = Utf8ToWide(ReadFile(kCorpus / "cyrillic" / "cyrillic.utf-8.txt"));
  for (const char* charset : {"koi8-r", "cp1251", "iso-8859-5"}) {
    SCOPED_TRACE(charset);
    const std::string bytes =
        ReadFile(kCorpus / "cyrillic" / (std::string("cyrillic.") + charset + ".txt"));
    // The subject is the raw bytes up to the first comma, or the whole file if there is none. The
    // expected subject is cut the same way from the UTF-8 reference.
    const std::string subject = bytes.substr(0, bytes.find(','));
    std::string raw = "Subject: " + subject + "\r\nContent-Type: text/plain; charset=" + charset +
                      "\r\n\r\n" + bytes;
    TMimeMessage message;
    message.Parse(raw, false);
    TDisplayOptions options;
    // Double returns are kept so that empty lines survive and the body can be compared line for
    // line with the reference.
    options.DeleteDoubleReturn = false;
    const TMesgDisplay display = DisplayMesg(message, options);
    EXPECT_EQ(display.Subject, expected.substr(0, expected.find(u',')));
    std::u16string body;
    for (const std::u16string& line : display.Body.Lines) body += line + u"\n";
    std::u16string trimmed = expected;
    while (!trimmed.empty() && trimmed.back() <= u' ') trimmed.pop_back();
    EXPECT_EQ(body, trimmed + u"\n");
  }
}

TEST(MesgCorpusTest, EveryMessageThatParsesDisplays) {
  if (!fs::exists(kCorpus / "eml")) GTEST_SKIP() << "no corpus at " << kCorpus;
  int shown = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus / "eml")) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    TMimeMessage message;
    // Messages that throw while parsing are skipped. Every message that parses must display with
    // as many Quote flags as Lines, and with attachment names that are neither paths nor "..".
    try {
      message.Parse(ReadFile(entry.path()), false);
    } catch (const std::exception&) {
      continue;  // a message nobody can read is the store's report, not the pane's
    }
    const TMesgDisplay display = DisplayMesg(message, {});
    EXPECT_EQ(display.Body.Lines.size(), display.Body.Quote.size());
    for (const TAttachmentInfo& attachment : display.Attachments) {
      EXPECT_EQ(attachment.FileName.find('/'), std::string::npos);
      EXPECT_NE(attachment.FileName, "..");
    }
    ++shown;
  }
  // Requiring more than 20 displayed messages stops an empty or wholly unreadable corpus folder
  // from passing silently.
  EXPECT_GT(shown, 20);
}

}  // namespace
}  // namespace quenby
