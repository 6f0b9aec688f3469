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
  // One index, with the lock file of its updates.
  const std::vector<std::string> cached =
      Sorted(FolderNames(Cache.Path() + "quenby-mailer/search"));
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_TRUE(cached[0].ends_with(".sqlite"));
  EXPECT_EQ(cached[1], cached[0] + "-update");
  EXPECT_EQ(FolderNames(Store.Path()).size(), 4u);  // nothing written into the store
}

// The mailbox is indexed beside its load: found by offset as list keys it.
TEST_F(SearchTool, FindsInAMailbox) {
  const std::string first = test::MessageText("ann@example.org", "bob@example.org", "Minutes",
                                              "Tue, 07 Jun 2005 08:09:10 +0000", "nothing new");
  const std::string box = Store / "Inbox.mbox";
  const std::string separator = "From ann Tue Jun  7 08:09:10 2005\n";
  test::WriteAll(box, separator + first + "\n" + separator +
                          test::MessageText("ann@example.org", "bob@example.org", "Lunch",
                                            "Tue, 07 Jun 2005 09:09:10 +0000", "at noon") +
                          "\n");
  const TRun run = RunQuenby({"search", box, "noon", "--fields", "key,subject"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "key\tsubject\n" + std::to_string(separator.size() + first.size() + 1) + "\tLunch\n");
}

TEST_F(SearchTool, ExitCodesAsTheOtherVerbs) {
  // Refused by the load, after the index has started waiting for it.
  test::WriteAll(Store / "binary.mbox", "JMF6 and more");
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
      {{"search", Store / "binary.mbox", "x"}, 1, "binary mailbox"},
  };
  for (const auto& c : cases) {
    const TRun run = RunQuenby(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args.back() << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace quenby::test
