#pragma once
// Private to quenby_text: ICU converters, opened once per thread and kept for
// the thread's life (ICU converters are not shareable between threads); one
// per ICU converter, however many names lead to it.

#include <cstddef>
#include <string>
#include <string_view>

struct UConverter;

namespace quenby::icu_detail {

// The calling thread's converter for an ICU name; null when ICU lacks it.
// Decoding writes "?" for bytes the charset does not assign (U+FFFD for the
// UTF family), encoding writes "?" for characters it cannot hold: ICU's own
// substitute is U+001A / byte 1A, which the program never shows.
UConverter* ThreadConverter(std::string_view name);
// How many names and converters the calling thread keeps: bounded, however
// many charset names its messages give.
std::size_t ThreadConverterEntries();

std::u16string Decode(UConverter* converter, std::string_view bytes);
std::string Encode(UConverter* converter, std::u16string_view text);

// The converter's ICU name.
std::string ConverterName(UConverter* converter);
// True when the converter has no shift states: each byte sequence it reads
// means the same wherever it stands.
bool IsStateless(UConverter* converter);

}  // namespace quenby::icu_detail
