// Windows code page numbers to ICU converters.
#include <gtest/gtest.h>

#include "platform/LegacyCodePage.h"
#include "text/CharsetConvert.h"
#include "text/CodePages.h"

namespace quenby {
namespace {

// Every page number in the list must map through CodePageConverterName to a converter name that
// IsConverterAvailable accepts. A failure prints both the number and the name it mapped to.
TEST(CodePagesTest, EveryNamedPageHasAConverter) {
  for (const int page :
       {437,   737,   775,   850,   852,   855,   857,   860,   861,   862,   863,
        864,   865,   866,   869,   874,   932,   936,   949,   950,   1250,  1251,
        1252,  1253,  1254,  1255,  1256,  1257,  1258,  10000, 10007, 10029, 20866,
        21866, 28591, 28595, 28599, 28603, 28605, 51932, 51949, 54936, 65001}) {
    const std::string name = CodePageConverterName(page);
    EXPECT_TRUE(IsConverterAvailable(name)) << page << " " << name;
  }
}

TEST(CodePagesTest, DecodesByNumberAndFallsBackToTheLegacyPage) {
  EXPECT_EQ(CodePageToWide("\xcf\xf0\xe8", 1251), u"При");
  EXPECT_EQ(CodePageToWide("\xd0\xd2", 20866), u"пр");
  EXPECT_EQ(CodePageToWide("\x82\xa0", 932), u"あ");
  // 4242 is not in the named list, so CodePageToWide falls back to the legacy page set just before
  // it. Setting the page back to empty afterwards keeps later tests from inheriting windows-1251.
  SetLegacyCodePage("windows-1251");
  EXPECT_EQ(CodePageToWide("\xe0", 4242), u"а");
  SetLegacyCodePage({});
}

}  // namespace
}  // namespace quenby
