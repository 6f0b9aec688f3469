#pragma once
// Every language-file text the program asks for, by section and key: the
// code reads its texts through these constants, and the test of the
// shipped language file checks it against AllLanguageKeys(), so the two
// cannot drift apart. Numbered keys must exist (a missing one is an
// error); named keys read as empty when missing but are shipped all the same.

#include <cstdint>
#include <span>
#include <string_view>

namespace quenby::lang {

struct TLangKey {
  std::u16string_view Section;
  std::u16string_view Name;  // empty for a numbered key
  std::int32_t Number = -1;
};

constexpr TLangKey Named(std::u16string_view section, std::u16string_view name) {
  return {section, name, -1};
}
constexpr TLangKey Numbered(std::u16string_view section, std::int32_t number) {
  return {section, {}, number};
}

namespace common {
inline constexpr TLangKey Ok = Named(u"Common", u"Ok");
inline constexpr TLangKey Cancel = Named(u"Common", u"Cancel");
inline constexpr TLangKey Yes = Named(u"Common", u"Yes");
inline constexpr TLangKey No = Named(u"Common", u"No");
inline constexpr TLangKey Abort = Named(u"Common", u"Abord");  // the file's spelling
inline constexpr TLangKey Retry = Named(u"Common", u"Retry");
inline constexpr TLangKey Ignore = Named(u"Common", u"Ignore");
inline constexpr TLangKey All = Named(u"Common", u"All");
inline constexpr TLangKey NoAll = Named(u"Common", u"NoAll");
inline constexpr TLangKey YesAll = Named(u"Common", u"YesAll");
inline constexpr TLangKey Help = Named(u"Common", u"Help");
inline constexpr TLangKey Warning = Named(u"Common", u"Warning");
inline constexpr TLangKey Error = Named(u"Common", u"Error");
inline constexpr TLangKey Information = Named(u"Common", u"Information");
inline constexpr TLangKey Confirm = Named(u"Common", u"Confirm");
inline constexpr TLangKey Browse = Named(u"Common", u"Browse");
inline constexpr TLangKey OpenFile = Named(u"Common", u"OpenFile");
inline constexpr TLangKey SaveFile = Named(u"Common", u"SaveFile");
inline constexpr TLangKey Options = Named(u"Common", u"Options");
}  // namespace common

namespace error {
// Texts 0 to 6 are numbered like TStreamErrorKind.
inline constexpr std::u16string_view kSection = u"Error";
inline constexpr TLangKey CannotDelete = Numbered(kSection, 11);
inline constexpr TLangKey RenameFailed = Numbered(kSection, 21);
inline constexpr TLangKey DroppedOnOwnFolder = Numbered(kSection, 29);
inline constexpr TLangKey DropRefused = Numbered(kSection, 40);
inline constexpr TLangKey ExportWhileLoading = Numbered(kSection, 42);
inline constexpr TLangKey FolderFileChanged = Numbered(kSection, 47);
// "%s" the type's name.
inline constexpr TLangKey InvalidPropertyType = Named(kSection, u"InvalidPropertyType");
}  // namespace error

namespace copy_right {
// The About box: its caption, the version line ("%s" the version) and a text.
inline constexpr std::u16string_view kSection = u"CopyRight";
inline constexpr TLangKey Caption = Numbered(kSection, 0);
inline constexpr TLangKey VersionLine = Numbered(kSection, 1);
inline constexpr TLangKey Text = Numbered(kSection, 2);
}  // namespace copy_right

namespace para_copier {
inline constexpr TLangKey OptionsFolderTitle = Numbered(u"ParaCopier", 100);
}  // namespace para_copier

namespace disk_type {
inline constexpr TLangKey MyComp = Named(u"DiskType", u"MyComp");
}  // namespace disk_type

namespace startup {
inline constexpr TLangKey NoStoreWindow = Named(u"Startup", u"NoStoreWindow");
inline constexpr TLangKey InstanceUnreachable = Named(u"Startup", u"InstanceUnreachable");
}  // namespace startup

namespace mesg_expl {
inline constexpr TLangKey StatusBar = Named(u"MesgExpl", u"StatusBar");
inline constexpr TLangKey Exported = Named(u"MesgExpl", u"Exported");
inline constexpr TLangKey CannotOpenAddress = Named(u"MesgExpl", u"CannotOpenAddress");
}  // namespace mesg_expl

namespace mesg_expl_type {
// Entries 1 to 6 name the explorer kinds by ordinal.
inline constexpr std::u16string_view kSection = u"MesgExplType";
inline constexpr TLangKey Title = Named(kSection, u"Title");
inline constexpr TLangKey Label = Named(kSection, u"Label");
}  // namespace mesg_expl_type

namespace mesg_sort {
// Entries 0 to 5 name the sort orders by ordinal.
inline constexpr std::u16string_view kSection = u"MesgSort";
inline constexpr TLangKey Title = Named(kSection, u"Title");
inline constexpr TLangKey Label = Named(kSection, u"Label");
inline constexpr TLangKey InvertSort = Named(kSection, u"InvertSort");
}  // namespace mesg_sort

namespace m_dialogs {
// The program's option dialogs. Check boxes take the key named like their
// property; entries 1 and 2 name the message editor types, 3 labels them.
inline constexpr std::u16string_view kSection = u"MDialogs";
inline constexpr TLangKey ColEditTitle = Named(kSection, u"ColEditTitle");
inline constexpr TLangKey LeftLabel = Named(kSection, u"LeftLabel");
inline constexpr TLangKey RightLabel = Named(kSection, u"RightLabel");
inline constexpr TLangKey OptionsTitle = Named(kSection, u"OptionsTitle");
inline constexpr TLangKey LangFile = Named(kSection, u"LangFile");
inline constexpr TLangKey ViewsTitle = Named(kSection, u"ViewsTitle");
inline constexpr TLangKey ShowTree = Named(kSection, u"ShowTree");
inline constexpr TLangKey ShowEditor = Named(kSection, u"ShowEditor");
inline constexpr TLangKey ShowStatusbar = Named(kSection, u"ShowStatusbar");
inline constexpr TLangKey DeleteDoubleReturn = Named(kSection, u"DeleteDoubleReturn");
inline constexpr TLangKey MarkQuote = Named(kSection, u"MarkQuote");
inline constexpr TLangKey Profy = Named(kSection, u"Profy");
inline constexpr TLangKey AutoRus = Named(kSection, u"AutoRus");
inline constexpr TLangKey AtcTitle = Named(kSection, u"AtcTitle");
inline constexpr TLangKey AdvertismentFilter = Named(kSection, u"AdvertismentFilter");
inline constexpr TLangKey GreetingFilter = Named(kSection, u"GreetingFilter");
inline constexpr TLangKey TrackLabel = Named(kSection, u"TrackLabel");  // %d: the level
inline constexpr TLangKey AddAtc = Named(kSection, u"AddAtc");
inline constexpr TLangKey EditAtc = Named(kSection, u"EditAtc");
inline constexpr TLangKey AddTitle = Named(kSection, u"AddTitle");
inline constexpr TLangKey AddLabel = Named(kSection, u"AddLabel");
inline constexpr TLangKey EditorInternal = Numbered(kSection, 1);
inline constexpr TLangKey EditorExternal = Numbered(kSection, 2);
inline constexpr TLangKey EditorLabel = Numbered(kSection, 3);
}  // namespace m_dialogs

namespace hint {
// A bound control's hint: the key named like its property.
inline constexpr std::u16string_view kSection = u"Hint";
inline constexpr TLangKey MessageEditorType = Named(kSection, u"MessageEditorType");
inline constexpr TLangKey DeleteDoubleReturn = Named(kSection, u"DeleteDoubleReturn");
inline constexpr TLangKey MarkQuote = Named(kSection, u"MarkQuote");
inline constexpr TLangKey Profy = Named(kSection, u"Profy");
inline constexpr TLangKey AutoRus = Named(kSection, u"AutoRus");
inline constexpr TLangKey LanguageFile = Named(kSection, u"LanguageFile");
inline constexpr TLangKey MessageSort = Named(kSection, u"MessageSort");
inline constexpr TLangKey InvertSort = Named(kSection, u"InvertSort");
inline constexpr TLangKey ShowTree = Named(kSection, u"ShowTree");
inline constexpr TLangKey ShowEditor = Named(kSection, u"ShowEditor");
inline constexpr TLangKey ShowStatusbar = Named(kSection, u"ShowStatusbar");
inline constexpr TLangKey AdvertismentFilter = Named(kSection, u"AdvertismentFilter");
inline constexpr TLangKey GreetingFilter = Named(kSection, u"GreetingFilter");
inline constexpr TLangKey AdvertismentLevel = Named(kSection, u"AdvertismentLevel");
}  // namespace hint

namespace mesg_fields {
inline constexpr std::u16string_view kSection = u"MesgFields";
inline constexpr TLangKey Subject = Named(kSection, u"Subject");
inline constexpr TLangKey FromRealName = Named(kSection, u"FromRealName");
inline constexpr TLangKey FromEMail = Named(kSection, u"FromEMail");
inline constexpr TLangKey ToRealName = Named(kSection, u"ToRealName");
inline constexpr TLangKey ToEmail = Named(kSection, u"ToEmail");
inline constexpr TLangKey DateSent = Named(kSection, u"DateSent");
inline constexpr TLangKey DateReceived = Named(kSection, u"DateReceived");
inline constexpr TLangKey Size = Named(kSection, u"Size");
inline constexpr TLangKey Priority = Named(kSection, u"Priority");
inline constexpr TLangKey Attachment = Named(kSection, u"Attachment");
inline constexpr TLangKey Seen = Named(kSection, u"Seen");
inline constexpr TLangKey Draft = Named(kSection, u"Draft");
inline constexpr TLangKey Answered = Named(kSection, u"Answered");
inline constexpr TLangKey Flagged = Named(kSection, u"Flagged");
// The message pane's rows, the saved text's labels and the labels of
// the fields read aloud.
inline constexpr TLangKey From = Named(kSection, u"From");
inline constexpr TLangKey To = Named(kSection, u"To");
inline constexpr TLangKey CC = Named(kSection, u"CC");
inline constexpr TLangKey BC = Named(kSection, u"BC");
inline constexpr TLangKey Date = Named(kSection, u"Date");
inline constexpr TLangKey Sender = Named(kSection, u"Sender");
inline constexpr TLangKey ReplyTo = Named(kSection, u"ReplyTo");
inline constexpr TLangKey Organization = Named(kSection, u"Organization");
inline constexpr TLangKey NewsGroup = Named(kSection, u"NewsGroup");
inline constexpr TLangKey Charset = Named(kSection, u"Charset");
}  // namespace mesg_fields

namespace mesg_editor {
// The message pane's pages.
inline constexpr std::u16string_view kSection = u"MesgEditor";
inline constexpr TLangKey Body = Named(kSection, u"Body");
inline constexpr TLangKey Attach = Named(kSection, u"Attach");
inline constexpr TLangKey Add = Named(kSection, u"Add");
inline constexpr TLangKey Header = Named(kSection, u"Header");
inline constexpr TLangKey SaveAttachment = Named(kSection, u"SaveAttachment");
inline constexpr TLangKey AddAttachment = Named(kSection, u"AddAttachment");
inline constexpr TLangKey DeleteAttachment = Named(kSection, u"DeleteAttachment");
}  // namespace mesg_editor
namespace fields_to_speech {
// Entries 0 to 2 name the address choices (none, name, full), 3 to 5 the
// subject choices (never, always, when changed).
inline constexpr std::u16string_view kSection = u"FieldsToSpeech";
inline constexpr TLangKey Title = Named(kSection, u"Title");
inline constexpr TLangKey FromAddr = Named(kSection, u"FromAddr");
inline constexpr TLangKey ToAddr = Named(kSection, u"ToAddr");
inline constexpr TLangKey Subj = Named(kSection, u"Subj");
inline constexpr TLangKey Date = Named(kSection, u"Date");
inline constexpr TLangKey MesgNumber = Named(kSection, u"MesgNumber");
// The spoken message number: "%d" its 1-based place in the list.
inline constexpr TLangKey MesgNumb = Named(kSection, u"MesgNumb");
}  // namespace fields_to_speech

namespace synth_dlg {
// The speech engine dialog, and the window's speech messages ("%s" the
// engine's reason).
inline constexpr std::u16string_view kSection = u"SynthDlg";
inline constexpr TLangKey Title = Named(kSection, u"Title");
inline constexpr TLangKey Engines = Named(kSection, u"Engines");
inline constexpr TLangKey Speed = Named(kSection, u"Speed");
inline constexpr TLangKey Pitch = Named(kSection, u"Pitch");
inline constexpr TLangKey Volume = Named(kSection, u"Volume");
inline constexpr TLangKey Phrase = Named(kSection, u"Phrase");
inline constexpr TLangKey Test = Named(kSection, u"Test");
inline constexpr TLangKey Failed = Named(kSection, u"Failed");
inline constexpr TLangKey NoEngine = Named(kSection, u"NoEngine");
}  // namespace synth_dlg

namespace edit_dlg {
// The find dialog; text 9 says a search found nothing ("%s" the text).
inline constexpr std::u16string_view kSection = u"EditDlg";
inline constexpr TLangKey Title = Numbered(kSection, 0);
inline constexpr TLangKey FindText = Numbered(kSection, 1);
inline constexpr TLangKey WholeWord = Numbered(kSection, 4);
inline constexpr TLangKey MatchCase = Numbered(kSection, 5);
inline constexpr TLangKey Direction = Numbered(kSection, 6);
inline constexpr TLangKey Up = Numbered(kSection, 7);
inline constexpr TLangKey Down = Numbered(kSection, 8);
inline constexpr TLangKey NotFound = Numbered(kSection, 9);
}  // namespace edit_dlg

namespace search {
// The message search: 0 a search that cannot be run ("%s" the search, then
// the cause), 1 the cause for a date of the wrong form, 2 the indexing
// progress (done, then all), 3 the explorer's empty search field.
inline constexpr std::u16string_view kSection = u"Search";
inline constexpr TLangKey QueryRejected = Numbered(kSection, 0);
inline constexpr TLangKey BadDate = Numbered(kSection, 1);
inline constexpr TLangKey Indexing = Numbered(kSection, 2);
inline constexpr TLangKey Placeholder = Numbered(kSection, 3);
}  // namespace search

// Every key above, the six stream error texts and the shell error texts.
std::span<const TLangKey> AllLanguageKeys();

}  // namespace quenby::lang
