#include <gtest/gtest.h>

#include <fstream>

#include "DbxFixture.h"
#include "cli/ErrorText.h"
#include "settings/GlobStrings.h"

namespace quenby::cli {
namespace {

TEST(ErrorText, WordsOfTheLoadedLanguageElseOfTheShippedFile) {
  const EStreamError error(TStreamErrorKind::Read, "/m/Inbox.dbx", "short read", 96);
  SetGlobStrings(nullptr);
  // Nothing loaded: the shipped file's words, not the built-in ones.
  EXPECT_EQ(StreamErrorText(error),
            "The file cannot be read: /m/Inbox.dbx at offset 96 (short read)");
  // The stores' fixture folder: this executable links its helpers.
  const test::TTempDir dir;
  std::ofstream(dir.Path() + "l.ini") << "[Error]\n3=Lesefehler\n";
  LoadLanguage(dir.Path() + "l.ini");
  EXPECT_EQ(StreamErrorText(error), "Lesefehler: /m/Inbox.dbx at offset 96 (short read)");
  SetGlobStrings(nullptr);
}

}  // namespace
}  // namespace quenby::cli
