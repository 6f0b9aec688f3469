// The tool's printer: what reaches a terminal or a script. Control
// characters never go out raw, and JSON is always valid UTF-8.
#include <gtest/gtest.h>

#include <sstream>

#include "TestNames.h"
#include "cli/Printer.h"

namespace quenby::test {
namespace {

using cli::TField;
using cli::TPrinter;

std::string Printed(const TField& field, bool json) {
  std::ostringstream out, err;
  TPrinter printer(out, err);
  printer.SetJson(json);
  printer.Table({"f"}, false);
  printer.Row({field});
  return out.str();
}

struct TPrintCase {
  std::string Name;
  TField Field;
  std::string Tabbed;  // the row as tab-separated text, without its line end
  std::string Json;    // the row's JSON value
};

class PrinterTest : public ::testing::TestWithParam<TPrintCase> {};

TEST_P(PrinterTest, WritesTheField) {
  EXPECT_EQ(Printed(GetParam().Field, false), GetParam().Tabbed + "\n");
  EXPECT_EQ(Printed(GetParam().Field, true), "{\"f\":" + GetParam().Json + "}\n");
}

const TPrintCase kPrintCases[] = {
    // A subject with an encoded ESC, BEL or NUL would drive the terminal.
    {"LineEscapesControls", TField::OfLine(std::string("a\x1b[31mred\x07 \0z", 13)),
     R"(a\x1b[31mred\x07 \x00z)", R"("a\u001b[31mred\u0007 \u0000z")"},
    {"LineTurnsTabsAndLineEndsIntoSpaces", TField::OfLine("a\tb\r\nc"), "a b  c", R"("a\tb\r\nc")"},
    {"LineEscapesC1Controls",
     TField::OfLine("x\xC2\x9B"
                    "2Jy"),
     R"(x\u009b2Jy)",
     "\"x\xC2\x9B"
     "2Jy\""},
    {"TextEscapesEverything", TField::OfText("a\tb\\\x1b\x7f"), R"(a\tb\\\x1b\x7f)",
     R"("a\tb\\\u001b\u007f")"},
    {"ValidUtf8StaysAsItIs", TField::OfLine("K\xC3\xB6ln \xF0\x9F\x93\xA7"),
     "K\xC3\xB6ln \xF0\x9F\x93\xA7", "\"K\xC3\xB6ln \xF0\x9F\x93\xA7\""},
    // File names are bytes: JSON gets U+FFFD for what is not UTF-8.
    {"InvalidUtf8InJson", TField::OfLine("caf\xE9 \xC0\xAF \xED\xA0\x80."),
     "caf\xE9 \xC0\xAF \xED\xA0\x80.",
     "\"caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.\""},
    {"CutSequenceAtTheEnd", TField::OfLine("ab\xE2\x82"), "ab\xE2\x82",
     "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""},
    // 2021-12-12T04:45:58.5Z, stored to the tick, rounds up.
    {"FileTimeRoundsToTheSecond", TField::OfFileTime(132'837'579'585'000'000),
     "2021-12-12T04:45:59Z", R"("2021-12-12T04:45:59Z")"},
};

INSTANTIATE_TEST_SUITE_P(Printer, PrinterTest, ::testing::ValuesIn(kPrintCases), ByName());

}  // namespace
}  // namespace quenby::test
