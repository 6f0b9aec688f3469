#include "text/Subjects.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "text/Collation.h"
#include "text/HeaderLines.h"

namespace quenby {

namespace {

// Optional sign and decimal digits only; an overflowing value is not a
// number either (-1), rather than a wrapped one.
std::int64_t DecimalOrMinusOne(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == text.size()) return -1;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i] - u'0');
    if (value > kMax + (negative ? 1 : 0)) return -1;
  }
  return negative ? -value : value;
}

void TrimLeft(std::u16string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] <= u' ') ++begin;
  text.erase(0, begin);
}

template <class T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

void ExtractSubjectNumber(std::u16string_view subject, std::int64_t& number, std::u16string& rest) {
  rest = subject;
  number = 0;
  if (rest.find(u'[') == std::u16string::npos) return;  // most subjects
  // nextClose[i]: the first "]" at or after i, so that a subject full of "["
  // costs linear time.
  std::vector<std::size_t> nextClose(rest.size() + 2, std::u16string::npos);
  for (std::size_t i = rest.size(); i-- > 0;) nextClose[i] = rest[i] == u']' ? i : nextClose[i + 1];
  for (std::size_t open = rest.find(u'['); open != std::u16string::npos;
       open = rest.find(u'[', open + 1)) {
    // The "]" is looked for from two places on, so "[]" never counts as a pair.
    const std::size_t close = nextClose[std::min(open + 2, rest.size())];
    if (close == std::u16string::npos) break;  // no later "[" can find one either
    const std::u16string_view inner = std::u16string_view(rest).substr(open + 1, close - open - 1);
    if (inner.empty()) continue;
    number = DecimalOrMinusOne(inner);
    if (number > 0) {
      rest.erase(open, close - open + 1);
      return;
    }
  }
}

void StripSubject(std::u16string_view subject, std::int32_t& replies, std::int64_t& number,
                  std::u16string& rest) {
  ExtractSubjectNumber(subject, number, rest);
  replies = 0;
  // Without a "re:" no deletion can ever start: rest stays as it is.
  if (rest.find(u"re:") != std::u16string::npos) {
    // Deleting the first "re:" until none is left, in one pass: "re:" cannot
    // overlap itself, so removing each one as soon as the kept text ends in it
    // gives the same text and count (a deletion may join a new "re:", as in
    // "rre:e:", and that one goes too). The kept text is written over the
    // rest, never ahead of the character read.
    std::size_t kept = 0;
    for (const char16_t c : rest) {
      rest[kept++] = c;
      if (c == u':' && kept >= 3 && rest[kept - 3] == u'r' && rest[kept - 2] == u'e') {
        kept -= 3;
        ++replies;
      }
    }
    rest.resize(kept);
  }
  TrimLeft(rest);
}

std::u16string LowerWide(std::u16string_view text) {
  if (text.empty()) return {};
  std::u16string out(text.size(), u'\0');
  // ASCII lowers to ASCII by the same rules, without ICU.
  std::size_t i = 0;
  for (; i < text.size() && text[i] < 128; ++i)
    out[i] =
        text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] - u'A' + u'a') : text[i];
  if (i == text.size()) return out;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                        static_cast<int32_t>(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return std::u16string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
}

int CompareSubjects(std::u16string_view a, std::u16string_view b) {
  const std::u16string lowerA = LowerWide(a);
  const std::u16string lowerB = LowerWide(b);
  const int whole = CollateWide(lowerA, lowerB);
  if (whole == 0 || lowerA.empty() || lowerB.empty()) return whole;
  std::int32_t repliesA = 0, repliesB = 0;
  std::int64_t numberA = 0, numberB = 0;
  std::u16string restA, restB;
  StripSubject(lowerA, repliesA, numberA, restA);
  StripSubject(lowerB, repliesB, numberB, restB);
  if (const int rest = CollateWide(restA, restB); rest != 0) return rest;
  // Three-way: a difference of two 32-bit numbers would overflow.
  if (numberA != numberB) return ThreeWay(numberA, numberB);
  return ThreeWay(repliesA, repliesB);
}

std::array<std::uint64_t, 2> KeyHead(std::string_view key, bool lowerAscii) {
  std::array<std::uint64_t, 2> head{0x80};
  for (std::size_t i = 1; i < 16; ++i) {
    auto byte = static_cast<unsigned char>(i <= key.size() ? key[i - 1] : 0);
    if (lowerAscii && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + 32);
    head[i / 8] = head[i / 8] << 8 | byte;
  }
  return head;
}

TSubjectKey MakeSubjectKey(std::u16string_view subject) {
  TSubjectKey key;
  const std::u16string lower = LowerWide(subject);
  key.Empty = lower.empty();
  std::string whole = CollationKey(lower);
  key.WholeHash = std::hash<std::string>{}(whole);
  if (key.Empty) return key;
  // Each thread's own, kept: a sort makes a million keys on two threads.
  thread_local std::u16string rest;
  StripSubject(lower, key.Replies, key.Number, rest);
  key.Rest = rest == lower ? std::move(whole) : CollationKey(rest);
  const auto head = CollationHead(rest);
  key.RestHead = head ? head->Ranks : KeyHead(key.Rest);
  // A KeyHead stands for 15 bytes; where the key is shorter, its tail is
  // zero as the head's padding is.
  key.HeadBytes = static_cast<std::uint8_t>(head ? head->KeyBytes : 15);
  return key;
}

std::uint64_t RestTail(const TSubjectKeyFields& fields, std::string_view rest) {
  std::uint64_t tail = 0;
  for (std::size_t i = fields.HeadBytes; i < fields.HeadBytes + std::size_t{8}; ++i)
    tail = tail << 8 | static_cast<unsigned char>(i < rest.size() ? rest[i] : 0);
  return tail;
}

// CompareSubjects step by step, with the two collations read off the keys.
int CompareSubjectKeys(const TSubjectKeyFields& a, std::string_view aRest,
                       const TSubjectKeyFields& b, std::string_view bRest) {
  // The heads of the rests decide most pairs of subjects without reading
  // the keys. Equal whole keys are equal subjects; an empty subject's key
  // (level separators only) orders before every other.
  if (!a.Empty && !b.Empty && HeadsDecide(a.RestHead, b.RestHead))
    return a.RestHead < b.RestHead ? -1 : 1;
  if (a.WholeHash == b.WholeHash) return 0;
  if (a.Empty || b.Empty) return a.Empty ? -1 : 1;
  if (const int rest = ThreeWay(aRest.compare(bRest), 0); rest != 0) return rest;
  if (a.Number != b.Number) return ThreeWay(a.Number, b.Number);
  return ThreeWay(a.Replies, b.Replies);
}

bool SameSubjects(std::u16string_view a, std::u16string_view b) {
  const std::u16string lowerA = LowerWide(a);
  const std::u16string lowerB = LowerWide(b);
  if (lowerA == lowerB) return true;
  if (lowerA.empty() || lowerB.empty()) return false;
  std::int32_t replies = 0;
  std::int64_t number = 0;
  std::u16string restA, restB;
  StripSubject(lowerA, replies, number, restA);
  StripSubject(lowerB, replies, number, restB);
  return restA == restB;
}

bool IsDigestSubject(std::string_view subject) {
  constexpr std::string_view kMark = "Digest number";
  return subject.size() >= kMark.size() && SameAscii(subject.substr(0, kMark.size()), kMark);
}

}  // namespace quenby
