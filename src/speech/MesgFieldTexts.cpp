/*
 * Builds the text of each pane field straight from a parsed message, giving the reader the same
 * texts a pane would show without one.
 */
#include "speech/MesgFieldTexts.h"

#include "settings/WideText.h"
#include "text/MesgBody.h"
#include "text/MesgDates.h"
#include "text/MimeMessage.h"

namespace quenby {

namespace {

std::u16string NameOrAddress(const TMimeMessage& message, const TMailAddress& address) {
  std::u16string name = message.DecodeName(address);
  return name.empty() ? Utf8ToUtf16(address.Address) : name;
}

std::u16string AddressList(const TMimeMessage& message) {
  std::u16string text;
  for (const TMailAddress& address : message.Recipients()) {
    if (!text.empty()) text += u", ";
    const std::u16string name = message.DecodeName(address);
    const std::u16string mail = Utf8ToUtf16(address.Address);
    // Each recipient is "name <address>" when both exist, else whichever is not empty; entries are
    // joined by a comma and a space.
    text += name.empty() || mail.empty() ? name + mail : name + u" <" + mail + u">";
  }
  return text;
}

}  // namespace

std::u16string MesgFieldText(const TMimeMessage& message, TPaneField field) {
  switch (field) {
    case TPaneField::SenderName: {
      const auto from = message.From();
      // Only the first sender is spoken.
      return from.empty() ? std::u16string() : NameOrAddress(message, from.front());
    }
    case TPaneField::SenderAddress: {
      const auto from = message.From();
      return from.empty() ? std::u16string() : Utf8ToUtf16(from.front().Address);
    }
    case TPaneField::FirstRecipient: {
      const auto to = message.Recipients();
      return to.empty() ? std::u16string() : NameOrAddress(message, to.front());
    }
    case TPaneField::Recipients: return AddressList(message);
    // The date in the ddDateAndTime form.
    case TPaneField::Date: return MesgDateToStr(ddDateAndTime, message.Date());
    case TPaneField::Subject: return message.DecodeText(message.RawSubject());
    case TPaneField::Body: return MesgBodyText(message);
  }
  return {};
}

}  // namespace quenby
