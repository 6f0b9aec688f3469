#include "settings/AtcDictionary.h"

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

}  // namespace

TAtcDictionary::TAtcDictionary() : Current_(std::make_shared<const TAtcIndex>()) {}

std::shared_ptr<const TAtcIndex> TAtcDictionary::Snapshot() const {
  const std::lock_guard lock(SnapshotMutex_);
  return Current_;
}

void TAtcDictionary::Assign(TAtcEntries entries) {
  const std::lock_guard change(ChangeMutex_);
  Publish(std::move(entries));
}

void TAtcDictionary::Append(std::u16string entry,
                            const std::function<void(const TAtcEntries&)>& save) {
  const std::lock_guard change(ChangeMutex_);
  TAtcEntries entries = Entries();
  entries.push_back(std::move(entry));
  save(entries);
  Publish(std::move(entries));
}

void TAtcDictionary::Publish(TAtcEntries entries) {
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

  TAtcEntries dictionary;
  const std::u16string text = DecodeIniText(bytes.str());
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    if (std::u16string entry = AtcNormalized(std::u16string_view(text).substr(start, end - start));
        !entry.empty())
      dictionary.push_back(std::move(entry));
    start = end + 1;
  }
  return dictionary;
}

void SaveAtcDictionary(const std::string& fileName, const TAtcEntries& entries) {
  std::string utf8;
  for (const std::u16string& entry : entries) utf8 += Utf16ToUtf8(entry) + "\r\n";
  std::string bytes;
  if (!Utf8ToLegacy(utf8, bytes)) bytes = "\xEF\xBB\xBF" + utf8;
  TSafeWriteOptions options;
  options.KeepLink = true;
  SaveFileWhole(fileName, bytes, options);
}

void PrepareAtcDictionary(TOptions& options) {
  const std::string own = options.DictionaryFile();
  if (IsRegularFile(own)) {
    options.Dictionary().Assign(ReadAtcDictionary(own));
    return;
  }
  const std::string shipped = FindShippedFile(kAtcDictionaryFileName);
  if (shipped.empty()) return;
  options.Dictionary().Assign(ReadAtcDictionary(shipped));
  SaveAtcDictionary(own, options.Dictionary().Entries());
}

bool AddAtcEntry(TOptions& options, std::u16string_view text) {
  std::u16string entry = AtcNormalized(text);
  if (entry.empty()) return false;
  const std::string file = options.DictionaryFile();
  options.Dictionary().Append(
      std::move(entry), [&](const TAtcEntries& entries) { SaveAtcDictionary(file, entries); });
  return true;
}

}  // namespace quenby
