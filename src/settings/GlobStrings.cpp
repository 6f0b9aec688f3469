#include "settings/GlobStrings.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/Errors.h"
#include "settings/ShippedFiles.h"
#include "settings/WideText.h"

namespace quenby {

namespace {

constexpr std::array<std::u16string_view, static_cast<std::size_t>(TLangSection::Count_)>
    kCachedNames = {u"CopyRight", u"Common", u"Error", u"ShellError",
                    u"Options",   u"Menu",   u"Hint",  u"ParaCopier"};

// Readers copy the pointer under the mutex and read the table without it;
// the table is replaced whole on the user-interface thread. (A mutex, not
// std::atomic<std::shared_ptr>: libstdc++ 12's lock bit is invisible to
// ThreadSanitizer.)
std::mutex CurrentMutex;
std::shared_ptr<const TGlobStrings> Current = std::make_shared<const TGlobStrings>();
std::atomic<bool> Translating{false};

// The language file shipped with this build, read once: it has every key
// the program asks for, which a translation made for an older version may
// lack. Null when it cannot be read.
std::shared_ptr<const TGlobStrings> ShippedStrings() {
  static const std::shared_ptr<const TGlobStrings> shipped = [] {
    std::shared_ptr<TGlobStrings> table;
    try {
      const std::string file = FindShippedFile(kLanguageFileName);
      if (!file.empty()) {
        table = std::make_shared<TGlobStrings>();
        table->LoadFile(file);
      }
    } catch (const std::exception&) {
      table.reset();
    }
    return table;
  }();
  return shipped;
}

// A numbered text that neither the loaded nor the shipped file has.
class ELangTextMissing : public EListError {
 public:
  ELangTextMissing(const std::string& file, std::u16string_view section, std::int32_t number)
      : EListError(number),
        Message_("The language file " + (file.empty() ? std::string("(none)") : file) +
                 " has no text " + std::to_string(number) + " in section [" + Utf16ToUtf8(section) +
                 "]") {}
  const char* what() const noexcept override { return Message_.c_str(); }

 private:
  std::string Message_;
};

// A numbered text of a section. A text the loaded file lacks comes from the
// shipped file: a translation made for an older version may lack newer
// texts, and a window must not fail for one. Lacking in both, the error
// names the file, section and key.
std::u16string NumberedText(std::int32_t number, std::u16string_view sectionName) {
  if (number < 0) return {};
  const auto table = GlobStrings();
  try {
    return table->NumberedValue(table->SectionIndex(sectionName), number);
  } catch (const EListError&) {
  }
  if (const auto shipped = ShippedStrings()) {
    try {
      return shipped->NumberedValue(shipped->SectionIndex(sectionName), number);
    } catch (const EListError&) {
    }
  }
  throw ELangTextMissing(table->LoadedFile(), sectionName, number);
}

}  // namespace

void TGlobStrings::LoadFile(const std::string& fileName) {
  LoadedFile_ = fileName;
  LoadFromFile(fileName);
  SortEntries();
  Reindex();
  for (std::size_t i = 0; i < kCachedNames.size(); ++i) Cached_[i] = FindSection(kCachedNames[i]);
}

std::int64_t TGlobStrings::SectionIndex(std::u16string_view name) const {
  for (std::size_t i = 0; i < kCachedNames.size(); ++i)
    if (kCachedNames[i] == name) return Cached_[i];
  return FindSection(name);
}

std::shared_ptr<const TGlobStrings> GlobStrings() {
  std::lock_guard guard(CurrentMutex);
  return Current;
}

void LoadLanguage(const std::string& fileName) {
  auto table = std::make_shared<TGlobStrings>();
  table->LoadFile(fileName);
  SetGlobStrings(std::move(table));
  Translating.store(true);
}

void SetGlobStrings(std::shared_ptr<const TGlobStrings> table) {
  if (!table) table = std::make_shared<const TGlobStrings>();
  std::lock_guard guard(CurrentMutex);
  // The old table is freed outside the lock when this was its last holder.
  std::swap(Current, table);
}

bool MenuTranslation() {
  return Translating.load();
}

std::u16string SectionText(std::int32_t number, TLangSection section) {
  return NumberedText(number, kCachedNames[static_cast<std::size_t>(section)]);
}

std::u16string SectionTextByName(std::int32_t number, std::u16string_view sectionName) {
  return NumberedText(number, sectionName);
}

std::u16string FormatCurrentText(std::int32_t number, std::initializer_list<TFormatArg> args) {
  return FormatText(GlobStrings()->Get(number), args);
}

std::u16string FormatSectionText(std::int32_t number, TLangSection section,
                                 std::initializer_list<TFormatArg> args) {
  return FormatText(SectionText(number, section), args);
}

std::u16string HintText(std::u16string_view name) {
  return GlobStrings()->SectionValue(u"Hint", name);
}

std::u16string CommonText(std::u16string_view name) {
  return GlobStrings()->SectionValue(u"Common", name);
}

std::u16string LangText(const lang::TLangKey& key) {
  if (key.Number < 0) return GlobStrings()->SectionValue(key.Section, key.Name);
  return SectionTextByName(key.Number, key.Section);
}

std::u16string ShellErrorText(int code) {
  static constexpr std::pair<int, int> kEntries[] = {{0, 0},  {2, 1},   {3, 2},  {5, 4},  {8, 11},
                                                     {11, 3}, {26, 12}, {27, 5}, {28, 8}, {29, 7},
                                                     {30, 6}, {31, 10}, {32, 9}};
  for (const auto& [shellCode, entry] : kEntries)
    if (shellCode == code) return SectionText(entry, TLangSection::ShellError);
  return {};
}

}  // namespace quenby
