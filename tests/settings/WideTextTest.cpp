#include <gtest/gtest.h>

#include "settings/WideText.h"

namespace quenby {
namespace {

// ASCII runs are copied apart from the other characters: each kind of
// character, and a broken surrogate, at the start, between and at the end
// of ASCII.
TEST(WideText, Utf16ToUtf8KeepsEveryCharacterBesideAscii) {
  const struct {
    std::u16string Text;
    std::string Utf8;
  } cases[] = {
      {u"", ""},
      {u"plain text", "plain text"},
      {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
      {u"a\u0436b\u20acc",
       "a\xd0\xb6"
       "b\xe2\x82\xac"
       "c"},
      {u"x\U0001F600y\U0001F600", "x\xf0\x9f\x98\x80y\xf0\x9f\x98\x80"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b",
       "a\xef\xbf\xbd"
       "b"},
      {std::u16string(u"z") + char16_t(0xDC00), "z\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.Text), c.Utf8) << c.Utf8;
}

}  // namespace
}  // namespace quenby
