/*
 * Tests the language-text layer. It loads an INI language file into a global string table and
 * looks texts up by section and number, or by name. Texts the chosen file lacks are read from the
 * shipped English file, and a failed load leaves the previous table in force. The startup cases
 * drive TBaseOptions with an in-memory registry and fake dialogs, then check which file it settles
 * on, what it stores and which messages it shows. Each test writes its small INI files into a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeDialogs.h"
#include "TempDir.h"
#include "TestNames.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "settings/BaseOptions.h"
#include "settings/FileDialogFilter.h"
#include "settings/GlobStrings.h"
#include "settings/IniFile.h"
#include "settings/LanguageKeys.h"
#include "settings/ShippedFiles.h"
#include "settings/WideText.h"

namespace quenby {
namespace {

// The English file in the source tree, found through a path fixed when the tests are built; the
// later tests compare the build's copy with it and use it as the fallback source.
const std::string kShipped = QUENBY_SOURCE_DIR "/lang/english.ini";

class Language : public ::testing::Test {
 protected:
  // LoadLanguage leaves its table in force globally, so clearing it after each test keeps one
  // test's texts out of the next.
  void TearDown() override { SetGlobStrings(nullptr); }
  test::TTempDir Dir;
};

TEST_F(Language, ShippedFileHasEveryTextTheCodeAsksFor) {
  TGlobStrings table;
  table.LoadFile(kShipped);
  // Every cached section, from 0 up to Count_, must be found in the shipped file; a negative index
  // means the section is absent.
  for (std::size_t s = 0; s < static_cast<std::size_t>(TLangSection::Count_); ++s)
    EXPECT_GE(table.SectionIndex(static_cast<TLangSection>(s)), 0) << "cached section " << s;
  // A key with Number >= 0 names a numbered entry; a negative Number means it is looked up by Name
  // instead.
  for (const lang::TLangKey& key : lang::AllLanguageKeys()) {
    const std::string where =
        Utf16ToUtf8(key.Section) + " " +
        (key.Number >= 0 ? std::to_string(key.Number) : Utf16ToUtf8(key.Name));
    if (key.Number >= 0) {
      // NumberedValue throws for a number the section lacks, so no throw means the text is
      // present.
      EXPECT_NO_THROW(table.NumberedValue(table.FindSection(key.Section), key.Number)) << where;
    } else {
      // A named text that is missing reads as an empty string rather than throwing, so presence is
      // checked as non-empty.
      EXPECT_FALSE(table.SectionValue(key.Section, key.Name).empty()) << where;
    }
  }
  // The placeholders match what the code passes.
  const auto error = [&](std::int32_t n) {
    // The error texts are looked up through the cached section index, as the program reads them.
    return table.NumberedValue(table.SectionIndex(TLangSection::Error), n);
  };
  // Error 11 is formatted with one argument and error 21 with two, the counts the code passes; the
  // result must hold no "?>".
  EXPECT_EQ(FormatText(error(11), {"a"}).find(u"?>"), std::u16string::npos);
  EXPECT_EQ(FormatText(error(21), {"a", "b"}).find(u"?>"), std::u16string::npos);
}

// A translation that lacks a text shows the English one: the shipped
// translation needs none of that.
TEST_F(Language, TheShippedTranslationHasEveryKeyOfTheShippedFile) {
  // Only one direction is checked: keys the German file has beyond the English ones go unnoticed.
  const TIniFile english(kShipped);
  const TIniFile german(QUENBY_SOURCE_DIR "/lang/german.ini");
  for (const std::string& section : english.ReadSections())
    for (const std::string& key : english.ReadSection(section))
      EXPECT_TRUE(german.ValueExists(section, key)) << "[" << section << "] " << key;
}

TEST_F(Language, BuildCopiesTheFileToWhereTheProgramsFindIt) {
  // The build places a byte-for-byte copy of english.ini under the command-line programs' local
  // folder.
  EXPECT_EQ(test::ReadAll(QUENBY_BUILD_DIR "/src/cli/local/english.ini"), test::ReadAll(kShipped));
  EXPECT_FALSE(FindShippedFile(kLanguageFileName).empty());
}

TEST_F(Language, LookupsAndFallbacks) {
  // The file has Ok but no Cancel in [Common], a lower-case [hint] section, and only the number 3
  // in [Other].
  test::WriteAll(Dir / "l.ini",
                 "[Common]\nOk=Fine\n[Error]\n1=Cannot open\n[hint]\nWholeWord=Whole "
                 "words\n[Other]\n3=Three\n");
  LoadLanguage(Dir / "l.ini");
  EXPECT_EQ(OkText(), u"Fine");
  // A named text the file lacks gives an empty string.
  EXPECT_EQ(CancelText(), u"");
  EXPECT_EQ(HintText(u"WholeWord"), u"Whole words") << "section names ignore case";
  EXPECT_EQ(HintText(u"Missing"), u"");
  EXPECT_EQ(SectionText(1, TLangSection::Error), u"Cannot open");
  // A negative number also gives an empty string through SectionText.
  EXPECT_EQ(SectionText(-1, TLangSection::Error), u"");
  // Unlike SectionText, SectionTextByName throws EListError for a number the section lacks;
  // "OTHER" still finds [Other].
  EXPECT_THROW(SectionTextByName(4, u"OTHER"), EListError);
  EXPECT_EQ(SectionTextByName(3, u"OTHER"), u"Three");
  EXPECT_EQ(FormatSectionText(1, TLangSection::Error, {}), u"Cannot open");
  // A section the file lacks is empty; it never falls back to the thread's
  // current section, which holds "3" here.
  GlobStrings()->PushSectionByName(u"Other");
  // With [Other] pushed as the current section, a lookup in a section that does not exist still
  // throws instead of reading text 3 from [Other].
  EXPECT_THROW(SectionTextByName(3, u"Missing"), EListError);
  // FormatCurrentText reads from the pushed section, which holds text 3.
  EXPECT_EQ(FormatCurrentText(3, {}), u"Three");
  // PopSection undoes the push, so no current section is left set for the lines after it.
  GlobStrings()->PopSection();
  // The file has no text for this shell error, so the result is empty.
  EXPECT_EQ(ShellErrorText(4), u"");
}

// A translation made for an older version lacks newer numbered texts, or
// one line of a numbered list: every lookup then reads the shipped file's
// text, and only a number no file has raises, naming file, section and key.
TEST_F(Language, TextsTheChosenFileLacksComeFromTheShippedFile) {
  // old.ini holds [Search] 0 and [MesgExplType] 1 and 3, but not 2, and has no [Error] section at
  // all.
  test::WriteAll(Dir / "old.ini", "[Search]\n0=Alt %s\n[MesgExplType]\n1=Eins\n3=Drei\n");
  // The shipped texts are read first so that the later lookups through old.ini can be compared
  // with them.
  LoadLanguage(FindShippedFile(kLanguageFileName));
  const std::u16string placeholder = LangText(lang::search::Placeholder);
  const std::u16string kind2 = SectionTextByName(2, u"MesgExplType");
  const std::u16string error2 = SectionText(2, TLangSection::Error);
  EXPECT_FALSE(placeholder.empty());
  LoadLanguage(Dir / "old.ini");
  // Only the text's start is compared, since it comes from old.ini's "Alt %s".
  EXPECT_EQ(LangText(lang::search::QueryRejected).substr(0, 4), u"Alt ");
  EXPECT_EQ(LangText(lang::search::Placeholder), placeholder);
  EXPECT_EQ(SectionTextByName(1, u"MesgExplType"), u"Eins");
  // Number 2 is missing from old.ini's list, so this is the shipped file's text even though the
  // section exists.
  EXPECT_EQ(SectionTextByName(2, u"MesgExplType"), kind2);
  EXPECT_EQ(SectionTextByName(3, u"MesgExplType"), u"Drei");
  EXPECT_EQ(SectionText(2, TLangSection::Error), error2) << "a section the file lacks";
  try {
    // Neither file has 9999 in [Search]; the message names the chosen file, not the shipped one.
    LangText(lang::TLangKey{u"Search", {}, 9999});
    ADD_FAILURE() << "no file has it";
  } catch (const EListError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The language file " + (Dir / "old.ini") + " has no text 9999 in section [Search]");
  }
}

TEST_F(Language, FailedLoadKeepsTheTableInForce) {
  test::WriteAll(Dir / "good.ini", "[Common]\nOk=Fine\n");
  test::WriteAll(Dir / "bad.ini", "[Common]\nno equals sign\n");
  LoadLanguage(Dir / "good.ini");
  // A line without "=" makes the load fail with EIniStringsError, and a file that does not exist
  // fails with EStreamError.
  EXPECT_THROW(LoadLanguage(Dir / "bad.ini"), EIniStringsError);
  EXPECT_THROW(LoadLanguage(Dir / "missing.ini"), EStreamError);
  EXPECT_EQ(OkText(), u"Fine");
  // After both failures the table still reports good.ini as its source.
  EXPECT_EQ(GlobStrings()->LoadedFile(), Dir / "good.ini");
}

// One startup scenario for TBaseOptions, run by FindsALanguageOrStops.
struct TStartCase {
  std::string Name;
  std::string Stored;              // "good", "bad", "missing" or "" (none)
  std::vector<std::string> Files;  // what the user picks, "good"/"bad"; then cancel
  // Whether the constructor returns or throws ECancelled.
  bool Starts;
  std::vector<std::string> Shown;  // prefixes
  // Empty when Starts is false, since nothing is checked then.
  std::string Loaded;              // "good" or "shipped"
};

class BaseOptionsStart : public Language, public ::testing::WithParamInterface<TStartCase> {
 protected:
  // Maps a case's file name to a path: "shipped" goes through FindShippedFile, any other name
  // becomes Dir/name.ini. "missing" is never written, so its path does not exist.
  std::string Path(const std::string& name) {
    if (name == "shipped") return FindShippedFile(kLanguageFileName);
    return Dir / (name + ".ini");
  }
};

TEST_P(BaseOptionsStart, FindsALanguageOrStops) {
  const TStartCase& c = GetParam();
  test::WriteAll(Dir / "good.ini", "[Common]\nOk=Fine\n");
  test::WriteAll(Dir / "bad.ini", "[Common]\nno equals sign\n");
  TMemoryRegistry registry;
  // An empty Stored leaves the registry without a LanguageFile value, as on a first run.
  if (!c.Stored.empty()) registry.WriteString(kProgramKey, "LanguageFile", Path(c.Stored));
  test::TFakeDialogs dialogs;
  for (const std::string& f : c.Files) dialogs.Files.push_back(Path(f));
  if (!c.Starts) {
    // With the picks used up, the constructor gives up with ECancelled.
    EXPECT_THROW(TBaseOptions(registry, dialogs), ECancelled);
  } else {
    const TBaseOptions options(registry, dialogs);
    // The loaded table, the option and the registry must agree; in StoredFileGone, for example,
    // the shipped path replaces the stored missing one in the registry.
    EXPECT_EQ(GlobStrings()->LoadedFile(), Path(c.Loaded));
    EXPECT_EQ(options.LanguageFile(), Path(c.Loaded));
    EXPECT_EQ(registry.ReadString(kProgramKey, "LanguageFile"), Path(c.Loaded));
    // Three dots means a version of four dot-separated parts.
    EXPECT_EQ(std::count(options.Version().begin(), options.Version().end(), '.'), 3);
  }
  // Each expected entry is a prefix of a shown message; the prefix records the kind of dialog the
  // fake was asked for.
  ASSERT_EQ(dialogs.Shown.size(), c.Shown.size());
  for (std::size_t i = 0; i < c.Shown.size(); ++i)
    EXPECT_TRUE(dialogs.Shown[i].starts_with(c.Shown[i])) << dialogs.Shown[i];
}

// In BadFileTwice, for example, the stored bad file shows one box, the first pick (bad again)
// shows a second, and the second pick (good) loads, giving two boxes and good.ini.
INSTANTIATE_TEST_SUITE_P(
    Language, BaseOptionsStart,
    ::testing::ValuesIn(std::vector<TStartCase>{
        {"StoredFile", "good", {}, true, {}, "good"},
        {"FirstRunTakesTheShippedFile", "", {}, true, {}, "shipped"},
        {"StoredFileGone", "missing", {}, true, {"box: File not found:\r\n"}, "shipped"},
        {"BadFileThenPicked", "bad", {"good"}, true, {"box: Invalid reading file: "}, "good"},
        {"BadFileTwice",
         "bad",
         {"bad", "good"},
         true,
         {"box: Invalid reading file: ", "box: Invalid reading file: "},
         "good"},
        {"BadFileThenCancel", "bad", {}, false, {"box: Invalid reading file: "}, ""},
    }),
    test::ByName());

TEST_F(Language, ChangeLanguageRemembersOnlyAFileThatLoaded) {
  test::WriteAll(Dir / "good.ini", "[Common]\nOk=Fine\n");
  test::WriteAll(Dir / "other.ini", "[Common]\nOk=Okay\n");
  test::WriteAll(Dir / "bad.ini", "[Common]\nno equals sign\n");
  TMemoryRegistry registry;
  registry.WriteString(kProgramKey, "LanguageFile", Dir / "good.ini");
  test::TFakeDialogs dialogs;
  TBaseOptions options(registry, dialogs);

  // Applying a file that fails to load keeps the good table, reverts LanguageFile to good.ini and
  // leaves the registry as it was.
  options.SetLanguageFile(Dir / "bad.ini");
  options.ApplyLanguageFile();
  EXPECT_EQ(OkText(), u"Fine");
  EXPECT_EQ(options.LanguageFile(), Dir / "good.ini");
  EXPECT_EQ(registry.ReadString(kProgramKey, "LanguageFile"), Dir / "good.ini");
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  // A failed change is shown as an error with a different text from the startup box.
  EXPECT_TRUE(dialogs.Shown[0].starts_with("error: Invalid conversion")) << dialogs.Shown[0];

  // A file that does not exist is reported as not found.
  options.ChangeLanguage(Dir / "missing.ini");
  EXPECT_TRUE(dialogs.Shown.back().starts_with("error: File not found:\r\n"))
      << dialogs.Shown.back();

  // A file that loads replaces the table and is stored, and adds no message: the count stays at
  // two.
  options.SetLanguageFile(Dir / "other.ini");
  options.ApplyLanguageFile();
  EXPECT_EQ(OkText(), u"Okay");
  EXPECT_EQ(registry.ReadString(kProgramKey, "LanguageFile"), Dir / "other.ini");
  EXPECT_EQ(dialogs.Shown.size(), 2u);
}

TEST_F(Language, FileDialogFiltersInQtForm) {
  // "old" holds name|patterns pairs separated by "|", and "all" uses "*.*".
  test::WriteAll(Dir / "l.ini",
                 "[FileExt]\neml=Messages (*.eml)\nmbx=Mailboxes "
                 "(*.mbx;*.mbox;*.*)\nold=Old|*.mbx;*.mbox|Any|*.*\nall=All files|*.*\n");
  LoadLanguage(Dir / "l.ini");
  // Each chosen key becomes one filter, or several for the "|" form, joined by ";;". The unknown
  // key "missing" is skipped, ";" between patterns becomes a space, and "*.*" becomes "*".
  EXPECT_EQ(FileDialogFilter({u"eml", u"missing", u"old"}),
            u"Messages (*.eml);;Old (*.mbx *.mbox);;Any (*)");
  EXPECT_EQ(FileDialogFilter({u"all"}), u"All files (*)");
  // Qt reads "*.mbx;*.mbox" as one pattern, which matches no file.
  EXPECT_EQ(FileDialogFilter({u"mbx"}), u"Mailboxes (*.mbx *.mbox *)");
  // No keys give an empty filter string.
  EXPECT_EQ(FileDialogFilter({}), u"");
}

}  // namespace
}  // namespace quenby
