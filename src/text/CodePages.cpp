/*
 * Turns Windows code page numbers into ICU converter names. It checks the explicit table first,
 * then the windows-1250 to 1258 family, then 28591 to 28599 as ISO-8859-n, then the DOS pages as
 * ibm-n. CodePageToWide decodes with the per-thread converter of that name. When the name is empty
 * or ICU cannot open it, it falls back to the legacy code page.
 */
#include "text/CodePages.h"

#include "text/CharsetConvert.h"
#include "text/IcuConverters.h"

namespace quenby {

namespace {

struct TCodePageName {
  int CodePage;
  std::string_view Converter;
};

// Pages whose ICU name is not one of the regular families below.
constexpr TCodePageName kNamed[] = {
    {874, "windows-874"},      {932, "windows-932"},
    {936, "windows-936"},      {949, "windows-949"},
    {950, "windows-950"},      {10000, "macintosh"},
    {10007, "x-mac-cyrillic"}, {10029, "x-mac-centraleurroman"},
    {20866, "KOI8-R"},         {21866, "KOI8-U"},
    {28603, "ISO-8859-13"},    {28605, "ISO-8859-15"},
    {51932, "EUC-JP"},         {51949, "EUC-KR"},
    {54936, "GB18030"},        {65001, "UTF-8"},
};

}  // namespace

std::string CodePageConverterName(int codePage) {
  // The table is searched before the numeric families.
  for (const auto& entry : kNamed)
    if (entry.CodePage == codePage) return std::string(entry.Converter);
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
  // For example, 28592 minus 28590 gives ISO-8859-2.
  if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
  // The DOS pages: 437, 737, 775 and 850 to 869.
  if (codePage == 437 || codePage == 737 || codePage == 775 || (codePage >= 850 && codePage <= 869))
    return "ibm-" + std::to_string(codePage);
  return {};
}

std::u16string CodePageToWide(std::string_view bytes, int codePage) {
  // Empty input returns at once, without looking up or opening a converter.
  if (bytes.empty()) return {};
  const std::string name = CodePageConverterName(codePage);
  if (UConverter* converter = name.empty() ? nullptr : icu_detail::ThreadConverter(name))
    return icu_detail::Decode(converter, bytes);
  return CharsetToWide(bytes, 0);  // the legacy code page
}

}  // namespace quenby
