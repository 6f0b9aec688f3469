/*
 * Turns a stream error into "kind: path at offset n (detail)", each optional part only when
 * present. The kind is taken from the language table's error section.
 */
#include "settings/StreamErrorText.h"

#include "settings/GlobStrings.h"
#include "settings/WideText.h"

namespace quenby {

std::string StreamErrorText(const EStreamError& error) {
  std::u16string kind;
  try {
    kind = SectionText(static_cast<std::int32_t>(error.Kind()), TLangSection::Error);
  } catch (const EListError&) {
    // When the language table lacks the kind, the exception's own text is shown instead.
    return error.what();
  }
  std::string text = Utf16ToUtf8(kind);
  if (!error.Path().empty()) text += ": " + error.Path();
  if (error.Offset() >= 0) text += " at offset " + std::to_string(error.Offset());
  if (!error.Detail().empty()) text += " (" + error.Detail() + ")";
  return text;
}

}  // namespace quenby
