#pragma once
// Subject texts as message lists sort and compare them: list numbers
// ("[12]") and reply prefixes ("re:") are set aside.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

// Removes the first bracketed positive number. number is that number; when
// none was removed, the value of the last non-empty bracket content looked
// at (-1 when it was not a decimal integer), or 0 when there was none.
void ExtractSubjectNumber(std::u16string_view subject, std::int64_t& number, std::u16string& rest);

// On a lower-cased subject: the list number, then every "re:" anywhere
// (counted in replies), then leading blanks.
void StripSubject(std::u16string_view subject, std::int32_t& replies, std::int64_t& number,
                  std::u16string& rest);

// The order of message lists by subject: the user's collation of the
// lower-cased texts; subjects that differ only by prefixes and numbers
// order by number, then by reply count. Negative, zero or positive.
int CompareSubjects(std::u16string_view a, std::u16string_view b);

// CompareSubjects with its work done once per subject: the collation key
// of the stripped subject, and of the whole lower-cased subject only what
// the order needs. Comparing two keys gives the sign CompareSubjects gives
// for their subjects, at the cost of a byte comparison. Its fields apart
// from the rest, which a list may keep elsewhere:
struct TSubjectKeyFields {
  // A hash of the whole subject's collation key. That key decides only
  // whether two subjects are equal and, against an empty subject, which is
  // smaller, where the empty key is always the smaller: a list holds this
  // instead of a second key.
  std::uint64_t WholeHash = 0;
  // The head of Rest: the stripped subject's CollationHead where it has
  // one, else KeyHead(Rest). Two subjects whose heads decide (HeadsDecide)
  // order as their heads do, which is read without touching Rest.
  std::array<std::uint64_t, 2> RestHead{};
  std::int64_t Number = 0;
  std::int32_t Replies = 0;
  bool Empty = true;
  // The bytes of Rest that RestHead stands for: two subjects of one head
  // have Rests equal that far, and their RestTails compare on from there.
  // In the padding, so that the fields take no more room.
  std::uint8_t HeadBytes = 0;
};
struct TSubjectKey : TSubjectKeyFields {
  // The collation key of the stripped rest (of the whole subject when
  // nothing was stripped); bytes compare as unsigned.
  std::string Rest;
};
// A byte 0x80, then the first 15 bytes of a byte-ordered key, padded with
// zeros, as two big-endian numbers: when two heads differ, they order as
// the whole keys do (a key that runs out first is the smaller). lowerAscii:
// as if ASCII capitals were small.
std::array<std::uint64_t, 2> KeyHead(std::string_view key, bool lowerAscii = false);
// Whether two heads of one field decide the order of their values: they
// differ and are of one kind, both KeyHeads (the top bit set) or both
// CollationHeads (clear).
inline bool HeadsDecide(const std::array<std::uint64_t, 2>& a,
                        const std::array<std::uint64_t, 2>& b) {
  return a != b && (a[0] ^ b[0]) >> 63 == 0;
}
// The eight bytes of rest after the HeadBytes its head stands for, padded
// with zeros, as a big-endian number: of two subjects with one head and
// different whole keys, tails that differ order as the rests do.
std::uint64_t RestTail(const TSubjectKeyFields& fields, std::string_view rest);
TSubjectKey MakeSubjectKey(std::u16string_view subject);
int CompareSubjectKeys(const TSubjectKeyFields& a, std::string_view aRest,
                       const TSubjectKeyFields& b, std::string_view bRest);
inline int CompareSubjectKeys(const TSubjectKey& a, const TSubjectKey& b) {
  return CompareSubjectKeys(a, a.Rest, b, b.Rest);
}

// Whether two subjects name the same conversation.
bool SameSubjects(std::u16string_view a, std::u16string_view b);

// Lower case by the Unicode rules (not the locale's).
std::u16string LowerWide(std::u16string_view text);

// "Digest number ..." at the start, ignoring case.
bool IsDigestSubject(std::string_view subject);

}  // namespace quenby
