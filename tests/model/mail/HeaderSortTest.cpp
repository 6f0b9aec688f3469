// Sorting from the header: what a click sorts by, where the indicator
// stands, and what the columns mode compares.
#include <gtest/gtest.h>

#include "model/mail/HeaderSort.h"

namespace quenby {
namespace {

struct TClickCase {
  const char* Name;
  THeaderSort Before;
  TMailColumnType Clicked;
  THeaderSort After;
};

TEST(HeaderSort, AClickSortsByTheFieldAndASecondInverts) {
  const TClickCase cases[] = {
      {"own mode", {msSubject, {}, false}, mcDateSent, {msDateSent, {}, false}},
      {"again inverts", {msDateSent, {}, false}, mcDateSent, {msDateSent, {}, true}},
      {"and back", {msDateSent, {}, true}, mcDateSent, {msDateSent, {}, false}},
      {"address shares the name's mode", {msFrom, {}, false}, mcFromEmail, {msFrom, {}, true}},
      {"another column starts ascending", {msFrom, {}, true}, mcToEmail, {msTo, {}, false}},
      {"no mode: columns, clicked first",
       {msSubject, {}, false},
       mcSize,
       {msColumns, mcSize, false}},
      {"again inverts", {msColumns, mcSize, false}, mcSize, {msColumns, mcSize, true}},
      {"the dialog's columns mode is not the size's",
       {msColumns, {}, false},
       mcSize,
       {msColumns, mcSize, false}},
  };
  for (const TClickCase& c : cases)
    EXPECT_EQ(HeaderClickSort(c.Clicked, c.Before), c.After) << c.Name;
}

TEST(HeaderSort, TheIndicatorStandsOnTheColumnSortedBy) {
  const std::vector<TMailColumnType> shown{mcSubject, mcFromEmail, mcSize};
  EXPECT_EQ(SortIndicatorColumn({msFrom, {}, false}, shown), 1u);
  EXPECT_EQ(SortIndicatorColumn({msColumns, mcSize, true}, shown), 2u);
  EXPECT_EQ(SortIndicatorColumn({msColumns, {}, false}, shown), 0u);
  EXPECT_EQ(SortIndicatorColumn({msDateSent, {}, false}, shown), std::nullopt);
  EXPECT_EQ(SortIndicatorColumn({msColumns, {}, false}, {}), std::nullopt);

  EXPECT_EQ(SortColumns(shown, mcSize), (std::vector{mcSize, mcSubject, mcFromEmail}));
  EXPECT_EQ(SortColumns(shown, mcPriority),
            (std::vector{mcPriority, mcSubject, mcFromEmail, mcSize}));
  EXPECT_EQ(SortColumns(shown, std::nullopt), shown);
}

}  // namespace
}  // namespace quenby
