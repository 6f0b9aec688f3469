/*
 * Loads, saves and changes the advertisement dictionary. Text is split into lines by ForEachLine
 * and normalised into entries. TAtcDictionary keeps an immutable TAtcIndex behind a shared_ptr and
 * replaces it whole in Publish: ChangeMutex_ puts writers in order, and SnapshotMutex_ guards only
 * the pointer. At start-up it is filled from the user's file or the shipped one, and AddAtcEntry
 * saves the new list before publishing it.
 */
#include "settings/AtcDictionary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "settings/Options.h"
#include "settings/SafeFileWriter.h"
#include "settings/ShippedFiles.h"
#include "settings/WideText.h"

namespace quenby {

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Calls line for each line of text, whatever ends it (CR LF, LF or CR);
// stops when it returns true.
template <class Line>
void ForEachLine(std::u16string_view text, Line&& line) {
  for (std::size_t start = 0; start < text.size();) {
    // find_first_of gives npos when no break follows, and min turns that into the end of the text,
    // which ends the last line.
    const std::size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
    if (line(text.substr(start, end - start))) return;
    // Skipping a single unit means the LF of a CR LF yields an empty line between the two, so
    // "A\r\nB" gives "A", "", "B", which callers drop as blank; a trailing "A\n" adds no empty
    // line, since start then equals the size.
    start = end + 1;
  }
}

}  // namespace

TAtcEntries AtcEntriesOf(std::u16string_view text) {
  TAtcEntries entries;
  ForEachLine(text, [&](std::u16string_view line) {
    if (std::u16string entry = AtcNormalized(line); !entry.empty())
      entries.push_back(std::move(entry));
    return false;
  });
  return entries;
}

std::u16string AtcEntryProposal(std::u16string_view selected, std::u16string_view clipboard) {
  std::u16string proposal;
  // The clipboard is read only when the selected text has no non-blank line.
  for (const std::u16string_view text : {selected, clipboard}) {
    ForEachLine(text, [&](std::u16string_view line) {
      proposal = AtcTrimmed(line);
      // The last trimmed line is kept, so the loop stops at the first non-blank one and leaves
      // proposal empty otherwise.
      return !proposal.empty();
    });
    if (!proposal.empty()) break;
  }
  return proposal;
}

// An empty index from the start means Snapshot never hands out a null pointer.
TAtcDictionary::TAtcDictionary() : Current_(std::make_shared<const TAtcIndex>()) {}

std::shared_ptr<const TAtcIndex> TAtcDictionary::Snapshot() const {
  const std::lock_guard lock(SnapshotMutex_);
  return Current_;
}

void TAtcDictionary::Assign(TAtcEntries entries) {
  const std::lock_guard change(ChangeMutex_);
  Publish(std::move(entries));
}

void TAtcDictionary::Append(const TAtcEntries& added,
                            const std::function<void(const TAtcEntries&)>& save) {
  const std::lock_guard change(ChangeMutex_);
  // The list is read under ChangeMutex_, so no other change can land between this read and the
  // publish.
  TAtcEntries entries = Entries();
  entries.insert(entries.end(), added.begin(), added.end());
  // save runs before Publish: when it raises, the lock is released and Current_ is untouched.
  save(entries);
  Publish(std::move(entries));
}

void TAtcDictionary::Publish(TAtcEntries entries) {
  // The index is built before SnapshotMutex_ is taken, so readers wait only for the swap, not for
  // the gram sorting.
  auto next = std::make_shared<const TAtcIndex>(std::move(entries));
  const std::lock_guard lock(SnapshotMutex_);
  Current_.swap(next);  // the old snapshot is freed outside the lock, by its last reader
}

TAtcEntries ReadAtcDictionary(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EStreamError(TStreamErrorKind::CannotOpen, fileName);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw EStreamError(TStreamErrorKind::Read, fileName);

  return AtcEntriesOf(DecodeIniText(bytes.str()));
}

void SaveAtcDictionary(const std::string& fileName, const TAtcEntries& entries) {
  std::string utf8;
  for (const std::u16string& entry : entries) utf8 += Utf16ToUtf8(entry) + "\r\n";
  std::string bytes;
  // EF BB BF is the UTF-8 byte-order mark that the reader recognises.
  if (!Utf8ToLegacy(utf8, bytes)) bytes = "\xEF\xBB\xBF" + utf8;
  TSafeWriteOptions options;
  options.KeepLink = true;
  SaveFileWhole(fileName, bytes, options);
}

void PrepareAtcDictionary(TOptions& options) {
  const std::string own = options.DictionaryFile();
  // Any regular file there wins, even an empty one; a missing file, a directory or a broken link
  // falls through to the shipped file.
  if (IsRegularFile(own)) {
    options.Dictionary().Assign(ReadAtcDictionary(own));
    return;
  }
  const std::string shipped = FindShippedFile(kAtcDictionaryFileName);
  if (shipped.empty()) return;
  options.Dictionary().Assign(ReadAtcDictionary(shipped));
  // The copy is written from the dictionary's normalised entries; when writing raises, the shipped
  // entries stay assigned.
  SaveAtcDictionary(own, options.Dictionary().Entries());
}

bool AddAtcEntry(TOptions& options, std::u16string_view text) {
  const TAtcEntries added = AtcEntriesOf(text);
  if (added.empty()) return false;
  const std::string file = options.DictionaryFile();
  options.Dictionary().Append(
      added, [&](const TAtcEntries& entries) { SaveAtcDictionary(file, entries); });
  return true;
}

}  // namespace quenby
