/*
 * Tests the path-string and file routines of the platform layer. The path routines run as tables
 * of TPathCase rows, each feeding In to one routine and expecting exactly Out. The file tests work
 * in a TTempDir scratch folder and check both results and side effects on disk. The two
 * temporary-folder tests share the process's TempFolder: the first removes it when done, so the
 * second makes it again before creating files in it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"
#include "TestNames.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace quenby {
namespace {

using test::ByName;

// One table row: Name, handed to ByName, labels the instance, In is the argument and Out the exact
// string expected.
struct TPathCase {
  std::string Name;
  std::string In;
  std::string Out;
};

class ParentFolderTest : public ::testing::TestWithParam<TPathCase> {};
TEST_P(ParentFolderTest, ClimbsOneLevelUpToTheRoot) {
  EXPECT_EQ(ParentFolder(GetParam().In), GetParam().Out);
}
// A trailing separator ends the last folder, so "/a/b/" climbs to "/a/". The root stays the root,
// a colon is an ordinary name character, and a name with no separator comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, ParentFolderTest,
                         ::testing::ValuesIn(std::vector<TPathCase>{
                             {"Root", "/", "/"},
                             {"FolderBelowRoot", "/home", "/"},
                             {"TrailingSeparator", "/a/b/", "/a/"},
                             {"File", "/a/b/c.eml", "/a/b/"},
                             {"ColonIsAName", "/mnt/c:/x", "/mnt/c:/"},
                             {"RelativeWithoutSeparator", "name", "name"},
                         }),
                         ByName());

class CleanFileNameTest : public ::testing::TestWithParam<TPathCase> {};
TEST_P(CleanFileNameTest, GivesOneSafeName) {
  EXPECT_EQ(CleanFileName(GetParam().In), GetParam().Out);
}
// Each refused character becomes an underscore, and a run of them collapses into one, as "Fwd:/x"
// gives "Fwd_x". A literal underscore also absorbs a refused character after it. Control
// characters vanish, and a name left empty or "..", becomes "_".
INSTANTIATE_TEST_SUITE_P(Paths, CleanFileNameTest,
                         ::testing::ValuesIn(std::vector<TPathCase>{
                             {"ColonThenSlashIsOneUnderscore", "Re: a/b", "Re_ a_b"},
                             {"PairCollapses", "Fwd:/x", "Fwd_x"},
                             {"EveryRefusedCharacter", "a\\b/c:d*e?f\"g<h>i|j",
                              "a_b_c_d_e_f_g_h_i_j"},
                             {"ControlCharactersDropped",
                              "a\tb\x01"
                              "c",
                              "abc"},
                             {"LiteralUnderscoreThenRefused", "a_:b", "a_b"},
                             {"Empty", "", "_"},
                             {"DotDot", "..", "_"},
                             {"OnlyControls", "\r\n", "_"},
                         }),
                         ByName());

// 200 two-byte characters plus ".eml" make 404 bytes, so the stem must be cut to fit 255 with the
// extension kept. Every stem byte belongs to a pair, so an odd stem length means a split
// character.
TEST(Paths, CleanFileNameFitsOneComponentOnACharacterBoundary) {
  std::string subject;
  for (int i = 0; i < 200; ++i) subject += "\xD0\x96";  // Cyrillic, two bytes each
  const std::string name = CleanFileName(subject + ".eml");
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(name.ends_with(".eml"));
  const std::string stem = name.substr(0, name.size() - 4);
  EXPECT_EQ(stem.size() % 2, 0u) << "a character was cut in half";
}

TEST(Paths, NumberedFileNameFitsOneComponent) {
  struct TCase {
    const char* Name;
    std::string In, Out;
  };
  // 255 bytes with no extension: adding "-2" would make 257, so the stem drops to 253.
  const std::string full(255, 'a');
  // 251 + ".pdf" = 255: the stem drops to 249 so that "-2.pdf" still fits in 255.
  const std::string fullWithExt = std::string(251, 'b') + ".pdf";
  for (const TCase& c : {
           // An extension of 252 bytes is too long to keep, so it is treated as stem: "a." + 251
           // 'e' + "-2" = 255 bytes.
           TCase{"BeforeTheExtension", "x.png", "x-2.png"},
           TCase{"NoExtension", "attachment", "attachment-2"},
           TCase{"LeadingDotIsNoExtension", ".profile", ".profile-2"},
           TCase{"FullNameLosesStem", full, std::string(253, 'a') + "-2"},
           TCase{"FullNameKeepsExtension", fullWithExt, std::string(249, 'b') + "-2.pdf"},
           TCase{"LongExtensionIsStem", "a." + std::string(252, 'e'),
                 "a." + std::string(251, 'e') + "-2"},
       }) {
    const std::string out = NumberedFileName(c.In, 2);
    EXPECT_EQ(out, c.Out) << c.Name;
    EXPECT_LE(out.size(), 255u) << c.Name;
  }
  std::string wide;
  // 254 + 2 = 256 bytes is one too many. Cutting to 253 would split a character, so the cut falls
  // at 252.
  for (int i = 0; i < 127; ++i) wide += "\xD0\x96";  // 254 bytes of two-byte characters
  EXPECT_EQ(NumberedFileName(wide, 2), wide.substr(0, 252) + "-2") << "no character cut in half";
}

// Root keeps its only slash. HasExtension looks only at the final component and ignores case.
// PathWithoutDrive drops the leading slash but keeps a colon. NextListItem splits at ';' and
// answers false on an empty list. SameFirstLetter ignores case and is false for empty strings.
TEST(Paths, SmallRoutines) {
  EXPECT_EQ(IncludeTrailingBackslash("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingBackslash("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingBackslash("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingBackslash("/"), "/");
  EXPECT_TRUE(HasExtension("/x.dir/Inbox.DBX", ".dbx"));
  EXPECT_FALSE(HasExtension("/x.dbx/Inbox", ".dbx"));
  EXPECT_EQ(PathWithoutDrive("/home/a:b"), "home/a:b");
  EXPECT_EQ(SplitFirstPart("a/b/c").First, "a");
  EXPECT_EQ(SplitFirstPart("a/b/c").Rest, "b/c");
  EXPECT_EQ(SplitFirstPart("abc").Rest, "");
  std::string item, rest;
  EXPECT_TRUE(NextListItem("eml;msg", item, rest));
  EXPECT_EQ(item, "eml");
  EXPECT_EQ(rest, "msg");
  EXPECT_FALSE(NextListItem("", item, rest));
  EXPECT_TRUE(SameFirstLetter("abc", "Axe"));
  EXPECT_FALSE(SameFirstLetter("", ""));
}

// "~" goes in front of the extension. A name without one, including a dot in a folder name or a
// leading dot, gets ".~" appended.
TEST(Paths, BackupNames) {
  EXPECT_EQ(BackupFileName("/a/options.ini"), "/a/options.~ini");
  EXPECT_EQ(BackupFileName("/a.d/name"), "/a.d/name.~");
  EXPECT_EQ(BackupFileName("/a/.profile"), "/a/.profile.~");
}

// The file moves to its backup name, replacing the older backup, so the original is gone. A
// missing file is skipped without an error.
TEST(Files, BackupReplacesAnOldBackupAndSkipsAMissingFile) {
  test::TTempDir dir;
  test::WriteAll(dir / "atcdict.txt", "new");
  test::WriteAll(dir / "atcdict.~txt", "old");
  BackupFile(dir / "atcdict.txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "atcdict.txt"));
  EXPECT_EQ(test::ReadAll(dir / "atcdict.~txt"), "new");
  EXPECT_NO_THROW(BackupFile(dir / "missing"));
}

// Each call takes the first free name: "link.lnk", then "(1)", then "(2)". Resolving gives the
// canonical target, and an empty string for a link that does not exist.
TEST(Files, ShellLinksTakeTheFirstFreeNumber) {
  test::TTempDir dir;
  test::WriteAll(dir / "target.eml", "x");
  EXPECT_EQ(CreateShellLink(dir / "target.eml", dir / "link"), dir / "link.lnk");
  EXPECT_EQ(CreateShellLink(dir / "target.eml", dir / "link"), dir / "link(1).lnk");
  EXPECT_EQ(CreateShellLink(dir / "target.eml", dir / "link"), dir / "link(2).lnk");
  EXPECT_EQ(ResolveShellLink(dir / "link(2).lnk"),
            std::filesystem::canonical(dir / "target.eml").string());
  EXPECT_EQ(ResolveShellLink(dir / "none.lnk"), "");
  EXPECT_THROW(CreateShellLink(dir / "target.eml", dir / "no-such-folder/link"), EStreamError);
}

// A read-only file is still deleted. A second delete reports false, and setting the attribute on
// the missing file does not throw.
TEST(Files, ReadOnlyAttributeAndForcedDelete) {
  test::TTempDir dir;
  const std::string file = dir / "ro.txt";
  test::WriteAll(file, "x");
  SetReadOnlyAttribute(file, true);
  EXPECT_TRUE(IsReadOnly(file));
  SetReadOnlyAttribute(file, false);
  EXPECT_FALSE(IsReadOnly(file));
  SetReadOnlyAttribute(file, true);
  EXPECT_TRUE(DeleteFileForce(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(DeleteFileForce(file));
  EXPECT_NO_THROW(SetReadOnlyAttribute(file, true));
}

// A plain file is no subfolder, and a missing folder answers false rather than throwing.
TEST(Files, HasSubfoldersStopsAtFolders) {
  test::TTempDir dir;
  test::WriteAll(dir / "file", "x");
  EXPECT_FALSE(HasSubfolders(dir.Path()));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_TRUE(HasSubfolders(dir.Path()));
  EXPECT_FALSE(HasSubfolders(dir / "missing"));
}

// No group or other permission bits may be set (mode & 077), and a second call must give the same
// path. The folder is removed at the end.
TEST(Files, TempFolderIsPrivateAndStable) {
  const std::string folder = TempFolder();
  ASSERT_TRUE(folder.ends_with("/"));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(TempFolder(), folder);
  std::filesystem::remove(folder);
}

TEST(Files, PrivateTempFilesAreNewEachTimeAndClosedToOthers) {
  // Another test removes the process's folder.
  ::mkdir(TempFolder().c_str(), 0700);
  // 10 bytes of prefix, 8 lowercase hex digits and ".eml" make the 22 checked below. lstat checks
  // the path itself, so a symlink would fail S_ISREG. The mode must be exactly 0600.
  const std::string first = CreatePrivateTempFile("quenbymail", ".eml");
  const std::string second = CreatePrivateTempFile("quenbymail", ".eml");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_TRUE(name.starts_with("quenbymail") && name.ends_with(".eml") && name.size() == 22)
        << name;
    EXPECT_EQ(name.substr(10, 8).find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    EXPECT_EQ(path.substr(0, path.size() - name.size()), TempFolder());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace quenby
