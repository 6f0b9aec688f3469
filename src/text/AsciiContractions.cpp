#include "text/AsciiContractions.h"

#include <unicode/uset.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quenby {

bool JoinsAsciiCharacters(const UCollator* collator) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<USet, decltype(&uset_close)> tailored(
      ucol_getTailoredSet(collator, &status), uset_close);
  if (U_FAILURE(status) || !tailored) return true;
  std::u16string item(64, u'\0');
  for (int32_t i = 0; i < uset_getItemCount(tailored.get()); ++i) {
    UChar32 start = 0, end = 0;
    status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(tailored.get(), i, &start, &end, item.data(),
                                        static_cast<int32_t>(item.size()), &status);
    if (U_FAILURE(status)) return true;  // too long to read: assume the worst
    // A range of single characters is no contraction; a string is.
    if (length > 1 &&
        std::all_of(item.begin(), item.begin() + length, [](char16_t c) { return c < 128; }))
      return true;
  }
  return false;
}

}  // namespace quenby
