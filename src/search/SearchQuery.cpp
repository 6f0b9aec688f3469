#include "search/SearchQuery.h"

#include <cctype>
#include <chrono>
#include <vector>

#include "platform/Errors.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/WideText.h"

namespace quenby {
namespace {

// The language file's text; without a language file the fallback still
// tells the cause.
std::string Worded(const lang::TLangKey& key, std::initializer_list<TFormatArg> args,
                   std::string_view fallback) {
  try {
    return Utf16ToUtf8(FormatText(LangText(key), args));
  } catch (const EListError&) {
    return std::string(fallback);
  }
}

// Letters, digits, "_" and every non-ASCII byte: what FTS5 takes unquoted.
bool IsBarewordByte(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '_' || c == 0x1a;
}

// The bytes FTS5 gives a meaning of its own.
bool IsSyntaxByte(char c) {
  return c == '"' || c == '(' || c == ')' || c == '*' || c == ':' || c == '^' || c == '+' ||
         c == '{' || c == '}';
}

// Splits at blanks outside double quotes; a quote doubled inside a phrase
// is FTS5's escape and stays in it.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// A word with stray punctuation becomes a phrase; FTS5's own syntax and
// plain words pass unchanged.
std::string Term(const std::string& token) {
  bool punctuation = false;
  for (const char c : token) {
    if (IsSyntaxByte(c)) return token;
    if (!IsBarewordByte(static_cast<unsigned char>(c))) punctuation = true;
  }
  return punctuation ? '"' + token + '"' : token;
}

// A field's value: a phrase, a prefix or a word as FTS5 reads it, else as a
// phrase of its parts.
std::string FieldValue(const std::string& value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value;
  std::string_view word = value;
  if (!word.empty() && word.back() == '*') word.remove_suffix(1);
  bool bare = !word.empty();
  for (const char c : word) bare = bare && IsBarewordByte(static_cast<unsigned char>(c));
  if (bare) return value;
  std::string phrase = "\"";
  for (const char c : value) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
  return phrase + '"';
}

TDateTime Day(std::string_view query, std::string_view text) {
  using namespace std::chrono;
  const auto digits = [&](std::size_t from, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, y) ||
      !digits(5, 2, m) || !digits(8, 2, d) ||
      !year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))).ok())
    throw ESearchQuery(query, Worded(lang::search::BadDate, {text}, text));
  return EncodeDateTime(y, m, d, 0, 0, 0);
}

}  // namespace

ESearchQuery::ESearchQuery(std::string_view query, std::string_view cause)
    : std::runtime_error(Worded(lang::search::QueryRejected, {query, cause}, cause)) {}

TSearchQuery ParseSearchQuery(std::string_view text) {
  static constexpr struct {
    std::string_view Prefix;
    std::string_view Column;
  } kFields[] = {{"from:", "sender"}, {"to:", "recipients"}, {"subject:", "subject"}};
  TSearchQuery query;
  query.Text = text;
  const std::vector<std::string> tokens = Tokens(text);
  const auto prefixed = [](const std::string& token, std::string_view prefix) {
    if (token.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(token[i])) != prefix[i]) return false;
    return true;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    // "from: smith" reads as "from:smith".
    const auto value = [&](std::string_view prefix) {
      std::string v = token.substr(prefix.size());
      if (v.empty() && i + 1 < tokens.size()) v = tokens[++i];
      if (v.empty()) throw ESearchQuery(text, std::string(prefix) + " ?");
      return v;
    };
    std::string term;
    if (prefixed(token, "after:")) {
      query.After = Day(text, value("after:"));
      continue;
    }
    if (prefixed(token, "before:")) {
      query.Before = Day(text, value("before:"));
      continue;
    }
    for (const auto& f : kFields)
      if (prefixed(token, f.Prefix))
        term = std::string(f.Column) + " : " + FieldValue(value(f.Prefix));
    if (term.empty()) term = Term(token);
    if (!query.Match.empty()) query.Match += ' ';
    query.Match += term;
  }
  return query;
}

}  // namespace quenby
