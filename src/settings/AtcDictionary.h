#pragma once
// The advertisement dictionary: one process-wide list of advertising
// phrases, which message panes read while a dialog may add to it, and its
// file "atcdict.txt", one phrase a line, kept in the options folder.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "settings/AtcIndex.h"

namespace quenby {

class TOptions;

// Readers take a snapshot and match against it for as long as they like;
// a change publishes a new snapshot and never alters one that is out.
class TAtcDictionary {
 public:
  TAtcDictionary();

  std::shared_ptr<const TAtcIndex> Snapshot() const;
  TAtcEntries Entries() const { return Snapshot()->Entries(); }
  // Changes are made one at a time.
  void Assign(TAtcEntries entries);
  // Appends added (normalised) and calls save with the whole new list
  // before anyone sees it: when save raises, the dictionary is unchanged.
  void Append(const TAtcEntries& added, const std::function<void(const TAtcEntries&)>& save);

 private:
  void Publish(TAtcEntries entries);

  std::mutex ChangeMutex_;            // held through a whole change
  mutable std::mutex SnapshotMutex_;  // held only to hand the pointer over
  std::shared_ptr<const TAtcIndex> Current_;
};

// The lines of text (ended by CR LF, LF or CR), each made AtcNormalized,
// blank ones dropped.
TAtcEntries AtcEntriesOf(std::u16string_view text);

// What the add-entry dialog proposes: the first non-blank line of the
// selected text, else of the clipboard's, trimmed; empty when neither has
// one.
std::u16string AtcEntryProposal(std::u16string_view selected, std::u16string_view clipboard);

// AtcEntriesOf the file's text. The text
// is read by its byte-order mark (UTF-16 of either order, UTF-8), else as
// UTF-8 when it is valid UTF-8, else in the legacy code page. Raises
// EStreamError (CannotOpen, Read).
TAtcEntries ReadAtcDictionary(const std::string& fileName);

// Rewrites the file whole, the old one kept as its ".~" backup: in the
// legacy code page with CR LF line ends, or, when an entry holds a
// character that page has no byte for, in UTF-8 behind a byte-order mark,
// so that no entry is lost. Raises EStreamError (Write) and then leaves
// the old file.
void SaveAtcDictionary(const std::string& fileName, const TAtcEntries& entries);

// Start-up: the user's dictionary in the options folder, else the one the
// program ships, which is then written into the options folder. Raises
// EStreamError when a file cannot be read or the copy cannot be written;
// what was read stays in the options.
void PrepareAtcDictionary(TOptions& options);

// Adds the AtcEntriesOf text (one per line: the file could hold no entry
// with a line break) to the options' dictionary and rewrites the options
// folder's file. False, and nothing changed, when text is blank.
// Raises EStreamError when the file cannot be written; the dictionary then
// stays as it was, so that what the user sees matches the file.
bool AddAtcEntry(TOptions& options, std::u16string_view text);

}  // namespace quenby
