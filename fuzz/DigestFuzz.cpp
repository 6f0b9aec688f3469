// Fuzzes the digest splitter over a message of arbitrary bytes: every
// layout it recognises must give a finite number of messages, each of which
// can be written, and each call must move on even when it raises.
#include <cstdint>
#include <string_view>

#include "platform/Errors.h"
#include "stores/DigestParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quenby::TMimeMessage digest;
  try {
    digest.Parse(bytes, false);
  } catch (const quenby::EStreamError&) {
    return 0;
  }
  quenby::IsDigestMessage(digest);
  quenby::TDigestParser parser(&digest);
  quenby::TMimeMessage message;
  // No digest of n bytes holds more than n messages.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    try {
      if (!parser.NextMessage(message)) return 0;
      (void)message.Render();
    } catch (const quenby::EStreamError&) {
    }
  }
  __builtin_trap();
}
