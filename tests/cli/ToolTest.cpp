// The quenby tool's arguments, exit codes and the files it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "DbxFixture.h"
#include "TempDir.h"
#include "TestNames.h"
#include "ToolRun.h"
#include "cli/Tool.h"
#include "platform/LegacyCodePage.h"
#include "stores/DbxLayout.h"

namespace quenby::test {
namespace {

// kNotes is a file that is not a store of any kind the tool knows.
const std::string kInbox = std::string(QUENBY_TEST_DATA) + "/dbx/Inbox.dbx";
const std::string kNotes = std::string(QUENBY_TEST_DATA) + "/broken/README.md";

// One usage case: the arguments, the expected exit code and the expected first line of standard
// error.
struct TUsageCase {
  std::string Name;
  std::vector<std::string> Args;
  int Code;
  std::string FirstErrorLine;  // empty: nothing on standard error
};

class ToolUsageTest : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(ToolUsageTest, ExitCodeAndDiagnostic) {
  const TRun run = RunQuenby(GetParam().Args);
  EXPECT_EQ(run.Code, GetParam().Code);
  // Only the text up to the first newline is compared. When Err is empty, find gives npos and
  // substr yields the whole empty string.
  EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), GetParam().FirstErrorLine);
  if (run.Code == 2) {
    EXPECT_TRUE(run.Out.empty()) << "usage errors print nothing on standard output";
  }
}

// Usage errors exit 2. Files that cannot be opened and keys that are not found exit 1. Help,
// version and operands after "--" exit 0.
const TUsageCase kUsageCases[] = {
    {"NoArguments", {}, 2, "quenby: no verb given"},
    {"UnknownVerb", {"list-all"}, 2, "quenby: unknown verb 'list-all'"},
    {"UnknownOption", {"folders", "--json", "x"}, 2, "quenby: unknown option '--json'"},
    {"MissingOperand", {"show", "x.dbx"}, 2, "quenby: missing operand"},
    {"TooManyOperands", {"dbx-records", "a", "b"}, 2, "quenby: too many operands"},
    {"NoKnownStoreKind",
     {"list", kNotes},
     1,
     "quenby: The file cannot be opened: " + kNotes + " (not a store of a known kind)"},
    {"UnknownField",
     {"list", kInbox, "--fields", "key,colour"},
     2,
     "quenby: unknown field 'colour'"},
    {"FolderOfAFolderFile",
     {"list", kInbox, "--folder", "Inbox"},
     2,
     "quenby: --folder needs a store folder, not a folder file"},
    {"JsonOnlyForList", {"show", kInbox, "2", "--json"}, 2, "quenby: unknown option '--json'"},
    {"ExportWithoutEml",
     {"export", "x.dbx"},
     2,
     "quenby: export needs either --eml DIR or --mbox FILE"},
    {"EmlWithoutFolder", {"export", "x.dbx", "--eml"}, 2, "quenby: --eml needs a value"},
    {"ToolHelp", {"--help"}, 0, ""},
    {"VerbHelp", {"show", "--help"}, 0, ""},
    {"Version", {"--version"}, 0, ""},
    {"MissingFile",
     {"dbx-records", "/nonexistent/Inbox.dbx"},
     1,
     "quenby: The file cannot be opened: /nonexistent/Inbox.dbx (No such file or directory)"},
    {"NoMessageWithKey", {"show", kInbox, "7"}, 1, "quenby: no message with key 7 in " + kInbox},
    {"OptionsAfterDashDash", {"show", "--", kInbox, "2"}, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Tool, ToolUsageTest, ::testing::ValuesIn(kUsageCases), ByName());

TEST(Tool, VersionAndHelpGoToStandardOutput) {
  // --version and --help write to standard output, not to standard error.
  EXPECT_EQ(RunQuenby({"--version"}).Out, "quenby " QUENBY_VERSION "\n");
  EXPECT_TRUE(RunQuenby({"export", "--help"})
                  .Out.starts_with("usage: quenby export STORE (--eml DIR | --mbox FILE)"));
}

// The hand-built store has three records under one node, and only the first two have texts. The
// export must exit kExitLost and print the damage warning on standard error.
TEST(Tool, ExportWritesEveryTextAsShowPrintsIt) {
  // Two messages with the same subject and index must not overwrite each
  // other; a message without text is left out with a warning, and the exit
  // status says so.
  TDbxWriter w(dbx::kTypeMessages);
  w.SetItemCount(3);
  w.SetRoot(0x3000);
  w.PutNode(0x3000, {{0x4000}, {0x4100}, {0x4200}});
  w.PutRecord(0x4000, {Direct(0x80, 5), Direct(0x84, 0x8000)});
  w.PutRecord(0x4100, {Direct(0x80, 5), Direct(0x84, 0x9000)});
  w.PutRecord(0x4200, {Direct(0x80, 6)});  // no text
  w.PutText(0x8000, "Subject: one\r\n\r\nfirst\r\n");
  w.PutText(0x9000, "Subject: One\r\n\r\n" + std::string(1000, 'x'));
  TTempDir dir;
  w.Save(dir.Path() + "f.dbx");
  const TRun run = RunQuenby({"export", dir.Path() + "f.dbx", "--eml", dir.Path() + "out"});
  EXPECT_EQ(run.Code, cli::kExitLost);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err,
            "quenby: warning: " + dir.Path() + "f.dbx: The file is damaged or of another kind\n");
  std::vector<std::string> names;
  std::vector<std::size_t> sizes;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "out"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].ends_with(".eml") && names[0] != names[1]) << names[0] << " " << names[1];
  for (const auto& name : names)
    sizes.push_back(std::filesystem::file_size(dir.Path() + "out/" + name));
  std::sort(sizes.begin(), sizes.end());
  // Each file holds the stored text byte for byte. "Subject: one\r\n" is 14 bytes, plus 2 for the
  // empty line and 7 for "first\r\n", giving 23. The second is 14 + 2 + 1000 = 1016.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{23, 1016}));
  // Exports the sample Inbox and checks that the named file matches what show prints for key 2.
  const TRun shown = RunQuenby({"show", kInbox, "2"});
  const TRun exported = RunQuenby({"export", kInbox, "--eml", dir.Path() + "inbox"});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  std::ifstream file(dir.Path() + "inbox/Welcome to Outlook Express 62.eml", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), shown.Out);
}

// The folder names are windows-1252 bytes, and the output must be UTF-8: \xFC becomes \xC3\xBC. A
// tab, a line end and a backslash inside a field print as \t, \n and \\. The code page is
// process-wide, so it is reset after the check, and the EXPECTs let the reset run even on failure.
TEST(Tool, FieldsAreDecodedAndEscaped) {
  // Folder names are legacy code page bytes; a tab or line end inside a
  // field must not break the table.
  SetLegacyCodePage("windows-1252");
  TDbxWriter w(dbx::kTypeFolders);
  w.SetItemCount(2);
  w.SetRoot(0x3000);
  w.PutNode(0x3000, {{0x4000}, {0x4100}});
  w.PutRecord(0x4000, {Direct(0x80, 8), Direct(0x81, 1), Stored(0x02, CString("Entw\xFCrfe")),
                       Stored(0x03, CString("Entw\xFCrfe.dbx"))});
  w.PutRecord(0x4100, {Direct(0x80, 9), Stored(0x02, CString("tab\there\nback\\slash")),
                       Stored(0x06, Dword(0))});
  TTempDir dir;
  w.Save(dir.Path() + "Folders.dbx");
  const TRun folders = RunQuenby({"folders", dir.Path()});
  EXPECT_EQ(folders.Out,
            "8\t1\tEntw\xC3\xBCrfe\tEntw\xC3\xBCrfe.dbx\n9\t0\ttab\\there\\nback\\\\slash\t\n");
  EXPECT_EQ(folders.Err, "");
  SetLegacyCodePage({});

  TDbxWriter m(dbx::kTypeMessages);
  m.SetItemCount(1);
  m.SetRoot(0x3000);
  m.PutNode(0x3000, {{0x4000}});
  m.PutRecord(0x4000,
              {Direct(0x80, 5), Direct(0x81, 0x4080), Stored(0x12, FileTime(0x01D7EF1328722FAC))});
  m.Save(dir.Path() + "m.dbx");
  // The stored FILETIME prints rounded to the whole second in UTC.
  EXPECT_EQ(RunQuenby({"dbx-records", dir.Path() + "m.dbx"}).Out,
            "index\tflags\tbody_offset\tsize\treceived\tcreated\n"
            "5\t0x4080\t0\t0\t2021-12-12T04:45:59Z\t\n");
}

// The builder sits in its own scope, so the file is finished before the tool reads it.
TEST(Tool, ListShowsTheCollectionsFields) {
  TTempDir dir;
  {
    TDbxFileBuilder b(dir.Path() + "f.dbx");
    b.AddMessage(1,
                 "From: ann@example.org\r\nTo: Bob Ray <bob@example.org>\r\n"
                 "Subject: tab\there back\\slash\r\n folded\r\n"
                 "Date: Tue, 07 Jun 2005 08:09:11 +0200\r\n\r\nbody\r\n",
                 0x4080, 0);
    b.AddMessage(2, "Subject: plain\r\n\r\n", 0x20, 0);
    b.Finish();
  }
  // The date is the same instant whatever the local zone; the rows come in
  // the list view's default order, by subject.
  const char* const zones[] = {"UTC", "America/New_York", "Asia/Kolkata"};
  // size is the text's length. Message 1 is 23 + 31 + 30 + 9 + 39 + 2 + 6 = 140 bytes, and
  // "Subject: plain\r\n\r\n" is 18. The folded subject's tab and fold each become one space.
  const std::string expected =
      "key\tdate\tfrom\tto\tsubject\tsize\tflags\n"
      "2\t\t\t\tplain\t18\tF\n"
      "1\t2005-06-07T06:09:11Z\tann@example.org\tBob Ray <bob@example.org>\t"
      "tab here back\\slash folded\t140\tAS\n";
  const std::string savedZone = std::getenv("TZ") ? std::getenv("TZ") : "";
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    // tzset makes the C library reread TZ after setenv, so each run formats times under the new
    // zone. +0200 at 08:09:11 must always print as 06:09:11Z.
    setenv("TZ", zone, 1);
    tzset();
    const TRun run = RunQuenby({"list", dir.Path() + "f.dbx"});
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Err, "");
  }
  // Puts back the TZ the process had, or removes it if there was none, so later tests see the
  // original zone.
  savedZone.empty() ? unsetenv("TZ") : setenv("TZ", savedZone.c_str(), 1);
  tzset();
  // With --json, size and seen are numbers, not strings. Flags 0x4080 give seen 1 and 0x20 gives
  // 0.
  EXPECT_EQ(
      RunQuenby({"list", dir.Path() + "f.dbx", "--json", "--fields", "subject,size,seen"}).Out,
      "{\"subject\":\"plain\",\"size\":18,\"seen\":0}\n"
      "{\"subject\":\"tab\\there back\\\\slash folded\",\"size\":140,\"seen\":1}\n");
  // The order of the list view: by one column, inverted on request.
  const struct {
    std::vector<std::string> Args;
    std::string Keys;
  } orders[] = {
      {{}, "key\n2\n1\n"},
      {{"--invert"}, "key\n1\n2\n"},
      {{"--sort", "size"}, "key\n2\n1\n"},
      {{"--sort", "Size", "--invert"}, "key\n1\n2\n"},
      {{"--sort", "fromemail"}, "key\n2\n1\n"},
      {{"--sort", "seen"}, "key\n1\n2\n"},
  };
  // Only the key column is printed, so each expected string shows just the order. Sort names
  // ignore case ("Size"), and the empty sender of message 2 sorts first under fromemail.
  for (const auto& o : orders) {
    std::vector<std::string> args{"list", dir.Path() + "f.dbx", "--fields", "key"};
    args.insert(args.end(), o.Args.begin(), o.Args.end());
    EXPECT_EQ(RunQuenby(args).Out, o.Keys) << ::testing::PrintToString(o.Args);
  }
}

TEST(Tool, AnUnreadableStoreIsReportedAsSuch) {
  // A root process can read files whatever their permissions, so the test cannot fail the open
  // there.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TTempDir dir;
  WriteAll(dir / "box", "From a@example.org Sat Jan  1 00:00:00 2000\n\n");
  std::filesystem::create_directory(dir / "folder");
  for (const std::string name : {"box", "folder"}) {
    // Both a mailbox file and a folder with no permissions must fail with exit 1 and "Permission
    // denied".
    std::filesystem::permissions(dir / name, std::filesystem::perms::none);
    const TRun run = RunQuenby({"list", dir / name});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err,
              "quenby: The file cannot be opened: " + dir / name + " (Permission denied)\n");
  }
}

TEST(Tool, ExportIntoAFileFailsWithItsPath) {
  TTempDir dir;
  std::ofstream(dir.Path() + "taken") << "x";
  // --eml pointing at an existing regular file must fail with exit 1 and name that path in the
  // diagnostic.
  const TRun run = RunQuenby({"export", kInbox, "--eml", dir.Path() + "taken"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find(dir.Path() + "taken"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace quenby::test

namespace quenby::test {
namespace {

TEST(Tool, ExportOfAFolderOfMessageFilesCopiesEachFileAsItIs) {
  // Names equal but for case are two messages, and neither overwrites the
  // other in the export.
  TTempDir dir;
  std::filesystem::create_directory(dir.Path() + "in");
  // The two names differ only in case, and the contents also differ in their line ends. Comparing
  // the exported contents as a multiset ignores the names they were given.
  const std::map<std::string, std::string> files = {
      {"m.eml", "Subject: same\n\nlower\n"},
      {"M.EML", "Subject: same\r\n\r\nupper\r\n"},
  };
  for (const auto& [name, text] : files) WriteAll(dir.Path() + "in/" + name, text);
  const TRun run = RunQuenby({"export", dir.Path() + "in", "--eml", dir.Path() + "out"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::multiset<std::string> exported;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "out"))
    exported.insert(ReadAll(e.path().string()));
  EXPECT_EQ(exported, (std::multiset<std::string>{files.at("m.eml"), files.at("M.EML")}));

  const TRun mbox = RunQuenby({"export", dir.Path() + "in", "--mbox", dir.Path() + "all.mbox"});
  ASSERT_EQ(mbox.Code, 0) << mbox.Err;
  const std::string box = ReadAll(dir.Path() + "all.mbox");
  // The mbox export keeps each file's own line ends, LF and CRLF alike.
  EXPECT_NE(box.find("\nlower\n"), std::string::npos) << box;
  EXPECT_NE(box.find("\r\nupper\r\n"), std::string::npos) << box;
}

}  // namespace
}  // namespace quenby::test
