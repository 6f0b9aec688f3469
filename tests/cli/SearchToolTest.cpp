// quenby search over a folder of message files, its index in a private
// cache folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../search/SearchFixture.h"
#include "ToolRun.h"

namespace quenby::test {
namespace {

class SearchTool : public ::testing::Test {
 protected:
  SearchTool() {
    WriteSmallStore(Store.Path());
    ::setenv("XDG_CACHE_HOME", Cache.Path().c_str(), 1);
  }
  ~SearchTool() override { ::unsetenv("XDG_CACHE_HOME"); }

  TTempDir Store, Cache;
};

TEST_F(SearchTool, PrintsTheMatchesAsListDoes) {
  const TRun run = RunQuenby({"search", Store.Path(), "report", "--fields", "key,subject", "--sort",
                              "subject", "--invert"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "key\tsubject\na.eml\tQuarterly report\nb.eml\tLunch plans\n");
  const TRun json = RunQuenby({"search", Store.Path(), "продажах", "--fields", "key", "--json"});
  EXPECT_EQ(json.Out, "{\"key\":\"c.eml\"}\n");
  EXPECT_EQ(FolderNames(Cache.Path() + "quenby-mailer/search").size(), 1u);
  EXPECT_EQ(FolderNames(Store.Path()).size(), 4u);  // nothing written into the store
}

TEST_F(SearchTool, ExitCodesAsTheOtherVerbs) {
  struct {
    std::vector<std::string> Args;
    int Code;
    const char* Err;
  } const cases[] = {
      {{"search", Store.Path(), "nothing-here"}, 0, ""},
      {{"search", Store.Path(), "lunch OR"}, 2, "The search \"lunch OR\" cannot be run"},
      {{"search", Store.Path(), "before:2004-02-31"}, 2, "not \"2004-02-31\""},
      {{"search", Store.Path(), " "}, 2, "empty search"},
      {{"search", Store.Path()}, 2, "missing operand"},
      {{"search", Store / "missing.mbox", "x"}, 1, "missing.mbox"},
  };
  for (const auto& c : cases) {
    const TRun run = RunQuenby(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args.back() << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace quenby::test
