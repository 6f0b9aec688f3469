#pragma once
// Windows code page numbers (as rich text and other Windows formats record
// them) to text. The table from numbers to ICU converters is the program's
// own: ICU does not resolve bare numbers.

#include <string>
#include <string_view>

namespace quenby {

// The ICU converter name of a Windows code page number; empty when unknown.
std::string CodePageConverterName(int codePage);

// Bytes in a Windows code page. An unknown page, or one ICU lacks, decodes
// with the legacy code page; bytes the page does not assign become "?".
std::u16string CodePageToWide(std::string_view bytes, int codePage);

}  // namespace quenby
