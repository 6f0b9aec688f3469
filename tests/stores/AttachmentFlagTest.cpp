// The attachment flag each store lists before any message is shown must
// follow the message's parts, not the promise of its top-level type.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DbxWriter.h"
#include "TempDir.h"
#include "model/MultiReadSync.h"
#include "settings/GlobStrings.h"
#include "stores/AttachmentFlag.h"
#include "stores/MemMesgItems.h"
#include "stores/MesgFiles.h"
#include "stores/MesgOeItems.h"

namespace quenby::test {
namespace {

struct TFlagCase {
  std::string Name;
  std::string Text;
  bool Attachment;
  // From the whole text (a dropped message), where a listing stops reading
  // at its cap and keeps the type's promise.
  std::optional<bool> WholeAttachment = {};
};

std::string Multipart(const std::string& type, const std::vector<std::string>& parts,
                      const std::string& boundary = "b1") {
  std::string text = "From: Ann <ann@example.org>\r\nSubject: s\r\nContent-Type: " + type +
                     "; boundary=\"" + boundary + "\"\r\n\r\npreamble\r\n";
  for (const std::string& part : parts) text += "--" + boundary + "\r\n" + part + "\r\n";
  return text + "--" + boundary + "--\r\n";
}

const std::string kText = "Content-Type: text/plain\r\n\r\nhello";
const std::string kHtml = "Content-Type: text/html\r\n\r\n<p>hello</p>";
const std::string kPdf = "Content-Type: application/pdf; name=\"a.pdf\"\r\n\r\nJVBERi0=";

// Text that keeps the first part open past the given size.
std::string LongText(std::int64_t size) {
  return kText + "\r\n" + std::string(static_cast<std::size_t>(size), 'x');
}

std::vector<TFlagCase> Cases() {
  const std::string mixed = Multipart("multipart/mixed", {kText, kPdf});
  std::string lfOnly, crOnly;
  for (const char c : mixed) {
    if (c != '\r') lfOnly += c;
    if (c != '\n') crOnly += c;
  }
  return {
      {"PlainText", "Subject: s\r\n\r\nhello\r\n", false},
      {"SingleImage", "Subject: s\r\nContent-Type: image/png\r\n\r\niVBO\r\n", true},
      {"MixedWithOneTextPart", Multipart("multipart/mixed", {kText}), false},
      {"MixedWithAFile", mixed, true},
      {"AlternativeOnly", Multipart("multipart/alternative", {kText, kHtml}), false},
      {"NestedImage",
       Multipart("multipart/mixed",
                 {"Content-Type: multipart/related; boundary=b2\r\n\r\n--b2\r\n" + kHtml +
                  "\r\n--b2\r\nContent-Type: image/png\r\n\r\niVBO\r\n--b2--"}),
       true},
      {"LineFeedsOnly", lfOnly, true},
      {"CarriageReturnsOnly", crOnly, true},
      // Found by a later read, after a first part longer than the reads
      // before it.
      {"FileAfterLongText", Multipart("multipart/mixed", {LongText(kStructureFirstRead), kPdf}),
       true},
      {"FileAfterLongerText", Multipart("multipart/mixed", {LongText(kStructureSecondRead), kPdf}),
       true},
      {"AlternativeLongerThanTheFirstRead",
       Multipart("multipart/alternative", {LongText(kStructureFirstRead), kHtml}), false},
      // Past the cap the top-level type's promise stands, as before any
      // structure was read: mixed promises a file, alternative none.
      {"MixedPastTheCap", Multipart("multipart/mixed", {LongText(kStructureCap)}), true, false},
      {"AlternativePastTheCap", Multipart("multipart/alternative", {LongText(kStructureCap), kPdf}),
       false, true},
  };
}

bool Flagged(const TMesgItems& items, const std::string& key) {
  TReadLock read(items.Lock());
  const std::int32_t i = items.IndexOfKey(key);
  EXPECT_GE(i, 0) << key;
  return i >= 0 && (items.ItemAt(i)->Flags & mfAttachment) != 0;
}

class AttachmentFlagTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  TTempDir Dir;
};

TEST_F(AttachmentFlagTest, EachStoreListsTheFlagOfTheParts) {
  const std::vector<TFlagCase> cases = Cases();
  {
    TDbxFileBuilder builder(Dir / "f.dbx");
    for (std::size_t i = 0; i < cases.size(); ++i) {
      builder.AddMessage(std::uint32_t(i + 1), cases[i].Text, 0, 0);
      WriteAll(Dir / (cases[i].Name + ".eml"), cases[i].Text);
    }
    builder.Finish();
  }
  TMesgOeItems dbx;
  dbx.ReadFile(Dir / "f.dbx");
  TMesgFileItems files;
  files.LoadFolder(Dir.Path());
  // Dropped or pasted into a list that holds messages in memory.
  TMemMesgItems dropped;
  for (const TFlagCase& c : cases) {
    TFastMemoryStream stream;
    stream.WriteBuffer(c.Text.data(), static_cast<std::int64_t>(c.Text.size()));
    dropped.AddFromStream(stream);
  }
  ASSERT_EQ(dbx.Count(), std::int32_t(cases.size()));
  ASSERT_EQ(files.Count(), std::int32_t(cases.size()));
  ASSERT_EQ(dropped.Count(), std::int32_t(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(Flagged(dbx, std::to_string(i + 1)), cases[i].Attachment) << ".dbx";
    EXPECT_EQ(Flagged(files, cases[i].Name + ".eml"), cases[i].Attachment) << ".eml";
    // Keys count from 1 in the order added.
    EXPECT_EQ(Flagged(dropped, std::to_string(i + 1)),
              cases[i].WholeAttachment.value_or(cases[i].Attachment))
        << "dropped";
  }
}

}  // namespace
}  // namespace quenby::test
