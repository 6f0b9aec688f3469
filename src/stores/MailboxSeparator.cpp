#include "stores/MailboxSeparator.h"

#include <array>

namespace quenby {
namespace {

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads a line token by token; a token ends at a blank or the line's end.
class TLineCursor {
 public:
  explicit TLineCursor(std::string_view text) : Text_(text) {}

  bool AtLineEnd() const { return At_ == Text_.size() || IsLineEnd(Text_[At_]); }

  // Skips blanks; false when there were none.
  bool Blanks() {
    const std::size_t from = At_;
    while (At_ < Text_.size() && IsBlank(Text_[At_])) ++At_;
    return At_ > from;
  }

  std::string_view Token() {
    const std::size_t from = At_;
    while (!AtLineEnd() && !IsBlank(Text_[At_])) ++At_;
    return Text_.substr(from, At_ - from);
  }

  // The next token if it passes, else nothing read.
  template <typename Test>
  bool Take(Test test) {
    const std::size_t from = At_;
    if (test(Token())) return true;
    At_ = from;
    return false;
  }

  // Blanks, then a token that passes; nothing read if either is missing.
  template <typename Test>
  bool TakeNext(Test test) {
    const std::size_t from = At_;
    if (Blanks() && Take(test)) return true;
    At_ = from;
    return false;
  }

 private:
  std::string_view Text_;
  std::size_t At_ = 0;
};

template <std::size_t N>
bool OneOf(std::string_view token, const std::array<std::string_view, N>& names) {
  for (const std::string_view name : names)
    if (token == name) return true;
  return false;
}

bool IsWeekday(std::string_view t) {
  static constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                            "Thu", "Fri", "Sat"};
  return OneOf(t, kDays);
}

bool IsMonth(std::string_view t) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return OneOf(t, kMonths);
}

// A number of minDigits to maxDigits digits within [low, high].
bool IsNumber(std::string_view t, std::size_t minDigits, std::size_t maxDigits, int low, int high) {
  if (t.size() < minDigits || t.size() > maxDigits) return false;
  int value = 0;
  for (const char c : t) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

bool IsDay(std::string_view t) {
  return IsNumber(t, 1, 2, 1, 31);
}

// hh:mm or hh:mm:ss.
bool IsTime(std::string_view t) {
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || !IsNumber(t.substr(0, colon), 1, 2, 0, 23)) return false;
  t.remove_prefix(colon + 1);
  const std::size_t second = t.find(':');
  if (!IsNumber(t.substr(0, second), 2, 2, 0, 59)) return false;
  return second == std::string_view::npos || IsNumber(t.substr(second + 1), 2, 2, 0, 60);
}

bool IsYear(std::string_view t) {
  return IsNumber(t, 4, 4, 0, 9999);
}

// "+0100", "-0800", or a zone name ("GMT", "PST", "MET", "DST").
bool IsZone(std::string_view t) {
  if (t.size() == 5 && (t[0] == '+' || t[0] == '-')) return IsNumber(t.substr(1), 4, 4, 0, 9999);
  if (t.empty() || t.size() > 5) return false;
  for (const char c : t)
    if (!IsLetter(c)) return false;
  return true;
}

bool IsWord(std::string_view word, std::string_view t) {
  return t == word;
}

bool IsAnyToken(std::string_view t) {
  return !t.empty();
}

}  // namespace

bool IsSeparatorLine(std::string_view text) {
  if (!text.starts_with(kMailboxSeparator)) return false;
  TLineCursor line(text.substr(kMailboxSeparator.size()));
  line.Token();  // the sender; empty when the writer knew none ("From  Tue …")
  if (!line.TakeNext(IsWeekday) || !line.TakeNext(IsMonth) || !line.TakeNext(IsDay) ||
      !line.TakeNext(IsTime))
    return false;
  // Up to two zone names before the year ("MET DST"), or one zone after it.
  if (!line.TakeNext(IsYear)) {
    if (!line.TakeNext(IsZone)) return false;
    if (!line.TakeNext(IsYear) && !(line.TakeNext(IsZone) && line.TakeNext(IsYear))) return false;
  } else {
    line.TakeNext(IsZone);
  }
  const auto remote = [](std::string_view t) { return IsWord("remote", t); };
  const auto from = [](std::string_view t) { return IsWord("from", t); };
  if (line.TakeNext(remote) && !(line.TakeNext(from) && line.TakeNext(IsAnyToken))) return false;
  line.Blanks();
  return line.AtLineEnd();
}

bool FollowsEmptyLine(std::string_view bytes, std::size_t p) {
  // e: where the line end just before p begins.
  std::size_t e = p - 1;
  if (bytes[e] == '\n' && e > 0 && bytes[e - 1] == '\r') --e;
  return e == 0 || IsLineEnd(bytes[e - 1]);
}

}  // namespace quenby
