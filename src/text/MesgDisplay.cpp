/*
 * Works out the decoded header fields, body lines and attachment list shown for a parsed message.
 * DisplayMesg settles on one charset number, the forced one or the message's. It decodes the
 * headers with that number (or 0 when it does not read ASCII as ASCII), then chooses and decodes
 * the body. MakeBodyView applies line deletion, filters and quote marking to read-only messages
 * only.
 */
#include "text/MesgDisplay.h"

#include <algorithm>
#include <set>

#include "platform/Paths.h"
#include "settings/Options.h"
#include "text/CharsetConvert.h"
#include "text/MailAddress.h"
#include "text/MesgDates.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"
#include "text/Rfc2047.h"
#include "text/RusCharsets.h"

namespace quenby {

namespace {

// A name holding one of these is quoted, so that the list text reads back
// as the same addresses when an editable message is saved.
bool NeedsQuotes(std::u16string_view name) {
  return name.find_first_of(u",;:<>@\"()[]\\") != std::u16string_view::npos;
}

std::u16string QuotedName(std::u16string_view name) {
  std::u16string out = u"\"";
  for (const char16_t c : name) {
    // A quote or backslash in the name gets a backslash before it, so the quoted string ends only
    // at its closing quote.
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// The name, else the first of its numbered forms that is not taken
// (ignoring case).
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
  // The set holds lowered forms, so "Report.pdf" after "report.pdf" is taken, and numbers from 2
  // upward are tried until one form is free.
  if (taken.insert(LowerAscii(name)).second) return name;
  for (int number = 2;; ++number) {
    std::string candidate = NumberedFileName(name, number);
    if (taken.insert(LowerAscii(candidate)).second) return candidate;
  }
}

std::string AttachmentName(const TMimePart& part) {
  if (!part.FileName.empty()) {
    const std::string name = CleanFileName(SafeFileName(part.FileName));
    // A name that cleans down to "_" counts as no name and falls back to the generic one.
    if (name != "_") return name;
  }
  return part.ContentType == "message/rfc822" ? "attachment.eml" : "attachment";
}

}  // namespace

TDisplayOptions DisplayOptionsOf(const TOptions& options, bool digest) {
  TDisplayOptions display;
  display.DeleteDoubleReturn = options.DeleteDoubleReturn;
  display.MarkQuote = options.MarkQuote;
  display.AutoRus = options.AutoRus();
  // The lambda holds options by reference, so the TOptions must outlive every call of Filters; a
  // digest passes false as the last argument.
  display.Filters = [&options, digest](TWideLines& lines) {
    ApplyBodyFilters(lines, options, !digest);
  };
  return display;
}

bool IsQuoteLine(std::u16string_view line) {
  const std::size_t first = line.find(u'>');
  return first != std::u16string_view::npos && first + 1 <= line.size() / 3;
}

void DeleteDoubleReturns(TWideLines& lines) {
  // std::unique drops each line that equals the one before it under this predicate: of three empty
  // lines in a row, only the first stays, while repeated non-empty lines all stay.
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const std::u16string& a, const std::u16string& b) {
                            return a.empty() && b.empty();
                          }),
              lines.end());
}

TBodyView MakeBodyView(std::u16string_view text, bool readOnly, const TDisplayOptions& options) {
  TBodyView view;
  view.Lines = SplitWideLines(text);
  if (readOnly) {
    if (options.DeleteDoubleReturn) DeleteDoubleReturns(view.Lines);
    if (options.Filters) options.Filters(view.Lines);
  }
  // Quote always gets one entry per line, all false when quotes are not marked or the message is
  // editable.
  view.Quote.assign(view.Lines.size(), false);
  if (!readOnly || !options.MarkQuote) return view;
  // An empty line keeps the style of the line before it.
  bool quote = false;
  for (std::size_t i = 0; i < view.Lines.size(); ++i) {
    if (!view.Lines[i].empty()) quote = IsQuoteLine(view.Lines[i]);
    view.Quote[i] = quote;
  }
  return view;
}

std::vector<TAttachmentInfo> MesgAttachments(const TMimeMessage& message) {
  std::vector<TAttachmentInfo> list;
  std::set<std::string> taken;
  const std::vector<TMimePart>& parts = message.Parts();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].Kind != TMimePartKind::Attachment) continue;
    // Part is the index among all parts, text parts included, not a count of attachments.
    list.push_back({i, UniqueName(AttachmentName(parts[i]), taken), parts[i].ContentType,
                    parts[i].Data.size()});
  }
  return list;
}

std::u16string AddressListText(std::string_view raw, TCharsetNumber number) {
  std::u16string text;
  for (const TMailAddress& address : ParseAddressList(raw)) {
    const std::u16string name = DecodePhrase(address.Name, number);
    // The address is decoded with charset number 0 whatever number is given; only the name uses
    // number.
    const std::u16string mail = DecodeHeaderText(address.Address, 0);
    if (!text.empty()) text += u", ";
    if (name.empty())
      text += mail;
    else if (mail.empty())
      text += name;
    else
      text += (NeedsQuotes(name) ? QuotedName(name) : name) + u" <" + mail + u">";
  }
  return text;
}

TMesgDisplay DisplayMesg(const TMimeMessage& message, const TDisplayOptions& options,
                         std::optional<TCharsetNumber> forced) {
  TMesgDisplay display;
  display.Charset = forced ? *forced : message.CharsetNumber();
  display.CharsetIndex = CharsetListIndex(display.Charset);
  // A charset that does not read ASCII as ASCII says nothing of the header.
  const TCharsetNumber n = IsAsciiCompatible(display.Charset) ? display.Charset : 0;
  const THeaderLines& headers = message.Headers();
  const auto text = [&](std::string_view name) {
    return DecodeHeaderText(headers.RawValue(name), n);
  };
  const auto list = [&](std::string_view name) {
    return AddressListText(headers.RawValue(name), n);
  };
  const auto autoRus = [&](std::u16string& field) {
    if (options.AutoRus) field = AutoRecodeRusWide(field);
  };

  display.Subject = text("Subject");
  display.SenderText = list("From");
  // From and To are parsed again here for their first address; the list fields keep all addresses.
  const std::vector<TMailAddress> from = ParseAddressList(headers.RawValue("From"));
  if (!from.empty()) {
    display.FromRealName = DecodePhrase(from[0].Name, n);
    display.FromEmail = DecodeHeaderText(from[0].Address, 0);
  }
  const std::vector<TMailAddress> to = ParseAddressList(headers.RawValue("To"));
  if (!to.empty()) {
    display.ToRealName = DecodePhrase(to[0].Name, n);
    display.ToEmail = DecodeHeaderText(to[0].Address, 0);
  }
  // Only the subject, the two first names and the body are recoded by AutoRus; address lists and
  // other fields are not.
  autoRus(display.Subject);
  autoRus(display.FromRealName);
  autoRus(display.ToRealName);
  display.To = list("To");
  display.CC = list("Cc");
  display.BC = list("Bcc");
  display.Sender = list("Sender");
  display.ReplyTo = list("Reply-To");
  display.Organization = text("Organization");
  display.NewsGroups = text("Newsgroups");
  display.Date = MesgDateToStr(ddDateAndTime, message.Date());
  display.ReadOnly = !IsUnsentMesg(&message);

  std::string raw;
  headers.Write(raw);
  // CRs are removed so that the raw header lines end with LF alone, like the plain body text.
  std::erase(raw, '\r');
  display.RawHeaders = CharsetToWide(raw, n);

  const TMesgBody body = ChooseMesgBody(message);
  display.BodyFormat = body.Format;
  if (body.Format == TBodyFormat::Rtf) display.RtfBytes = body.Bytes;
  // The body is decoded with forced itself rather than n, so a forced charset that is not
  // ASCII-compatible still applies to the body.
  std::u16string bodyText = DecodeMesgBody(body, forced);
  autoRus(bodyText);
  display.Body = MakeBodyView(bodyText, display.ReadOnly, options);
  display.Attachments = MesgAttachments(message);
  return display;
}

}  // namespace quenby
