// The MIME layer over arbitrary bytes: both kinds of parse, the decoding of
// every header field the lists show, the texts the search index takes
// (people, attachment names, the body by its charset), writing and reading
// back, and the Russian guess on the decoded subject.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Errors.h"
#include "search/IndexedMesg.h"
#include "settings/Options.h"
#include "text/MimeMessage.h"
#include "text/RusCharsets.h"

namespace {

void DecodeFields(const quenby::TMimeMessage& message) {
  (void)message.DecodeText(message.RawSubject());
  for (const auto& address : message.From()) (void)message.DecodeName(address);
  for (const auto& address : message.Recipients()) (void)message.DecodeName(address);
  (void)message.Date();
  (void)message.Priority();
  (void)message.MsgId();
  (void)quenby::AutoRecodeRusWide(message.DecodeText(message.RawSubject()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    quenby::TMimeMessage message;
    message.Parse(bytes, true);
    DecodeFields(message);
    message.Parse(bytes, false);
    DecodeFields(message);
    // With the Russian guess on as well: the body goes through it too.
    quenby::SetAutoRusEnabled(size % 2 == 1);
    (void)quenby::IndexedText({}, message);
    quenby::TMimeMessage again;
    again.Parse(message.Render(), false);
  } catch (const quenby::EStreamError&) {
    // A message the reader rejects is an expected outcome.
  }
  return 0;
}
