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

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsOperator(std::string_view word) {
  return word == "AND" || word == "OR" || word == "NOT";
}

// A word as one FTS5 term: unquoted when FTS5 takes it so, else a phrase of
// its parts (an address, an order number such as A-123, a time such as
// 10:30), so that no punctuation is read as syntax. A trailing "*" keeps
// its meaning: the last part is a prefix.
std::string Term(std::string_view word) {
  bool prefix = false;
  while (!word.empty() && word.back() == '*') {
    word.remove_suffix(1);
    prefix = true;
  }
  bool bare = !word.empty();
  for (const char c : word) bare = bare && IsBarewordByte(static_cast<unsigned char>(c));
  std::string term;
  if (bare) {
    term = word;
  } else {
    term = '"';
    for (const char c : word) term += c == '"' ? std::string("\"\"") : std::string(1, c);
    term += '"';
  }
  return prefix ? term + '*' : term;
}

// A day of the calendar, year 1 on, as YYYY-MM-DD.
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
      !digits(5, 2, m) || !digits(8, 2, d) || y < 1 ||
      !year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))).ok())
    throw ESearchQuery(query, Worded(lang::search::BadDate, {text}, text));
  return EncodeDateTime(y, m, d, 0, 0, 0);
}

// Reads the search from left to right. A group opens at "(" before a word
// and closes at ")" while one is open (else the bracket is part of a
// word); a phrase opens at a '"' before a word (a quote inside a word is
// part of it). A phrase or group left open is closed at the end.
class TQueryReader {
 public:
  explicit TQueryReader(std::string_view text) : Text_(text) {}

  TSearchQuery Read() {
    TSearchQuery query;
    query.Text = Text_;
    while (SkipBlanks()) {
      const char c = Text_[Pos_];
      if (c == '(') {
        ++Pos_;
        Open();
      } else if (c == ')' && Depth_ > 0) {
        ++Pos_;
        --Depth_;
        Emit(")", TItem::Close);
      } else if (c == '"') {
        Emit(Phrase(), TItem::Operand);
      } else if (const auto field = Field()) {
        ReadField(*field, query);
      } else {
        const std::string_view word = Word();
        if (IsOperator(word))
          Emit(word, TItem::Operator);
        else
          Emit(Term(word), TItem::Operand);
      }
    }
    for (; Depth_ > 0; --Depth_) Emit(")", TItem::Close);
    query.Match = std::move(Match_);
    return query;
  }

 private:
  struct TField {
    std::string_view Prefix;
    std::string_view Column;  // empty: a date bound
  };
  static constexpr TField kFields[] = {{"from:", "sender"},
                                       {"to:", "recipients"},
                                       {"subject:", "subject"},
                                       {"after:", {}},
                                       {"before:", {}}};

  // False at the end.
  bool SkipBlanks() {
    while (Pos_ < Text_.size() && IsBlank(Text_[Pos_])) ++Pos_;
    return Pos_ < Text_.size();
  }

  enum class TItem { Operand, Operator, Open, Close, Column, GroupColumn };

  // FTS5 reads two operands side by side as both wanted only when neither
  // is a group: beside one, the AND is written out.
  void Emit(std::string_view item, TItem kind) {
    const bool group = kind == TItem::Open || kind == TItem::GroupColumn;
    const bool operand = group || kind == TItem::Operand || kind == TItem::Column;
    if (operand && (Last_ == TItem::Close || (Last_ == TItem::Operand && group))) Append("AND");
    Append(item);
    Last_ = kind;
  }
  void Append(std::string_view item) {
    if (!Match_.empty()) Match_ += ' ';
    Match_ += item;
  }

  void Open() {
    ++Depth_;
    Emit("(", TItem::Open);
  }

  // The field prefix at the reading position, read past; none: nothing read.
  std::optional<TField> Field() {
    for (const TField& field : kFields) {
      const std::string_view rest = Text_.substr(Pos_);
      if (rest.size() < field.Prefix.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < field.Prefix.size(); ++i)
        same = same && std::tolower(static_cast<unsigned char>(rest[i])) == field.Prefix[i];
      if (!same) continue;
      Pos_ += field.Prefix.size();
      return field;
    }
    return std::nullopt;
  }

  // From a '"' to the closing one; a doubled quote is FTS5's escape and
  // stays in it. A "*" right after it makes the last part a prefix.
  std::string Phrase() {
    std::string phrase = "\"";
    for (++Pos_; Pos_ < Text_.size(); ++Pos_) {
      if (Text_[Pos_] == '"') {
        if (Pos_ + 1 < Text_.size() && Text_[Pos_ + 1] == '"') {
          phrase += "\"\"";
          ++Pos_;
          continue;
        }
        ++Pos_;
        break;
      }
      phrase += Text_[Pos_];
    }
    phrase += '"';
    if (Pos_ < Text_.size() && Text_[Pos_] == '*') {
      phrase += '*';
      ++Pos_;
    }
    return phrase;
  }

  // Up to a blank, or to a ")" that closes an open group; brackets paired
  // inside the word are part of it.
  std::string_view Word() {
    const std::size_t from = Pos_;
    int inner = 0;
    for (; Pos_ < Text_.size() && !IsBlank(Text_[Pos_]); ++Pos_) {
      const char c = Text_[Pos_];
      if (c == '(') ++inner;
      if (c == ')' && inner > 0) {
        --inner;
      } else if (c == ')' && Depth_ > 0) {
        break;
      }
    }
    return Text_.substr(from, Pos_ - from);
  }

  // A field's value follows its prefix, or a blank after it: a word, a
  // phrase or a group; an operator, a closing bracket, another field or the
  // end is not one.
  void ReadField(const TField& field, TSearchQuery& query) {
    const std::size_t prefixEnd = Pos_;
    const bool apart = !SkipBlanks() || Pos_ > prefixEnd;
    const auto missing = [&] {
      return ESearchQuery(Text_, Worded(lang::search::NoValue, {field.Prefix}, field.Prefix));
    };
    if (Pos_ == Text_.size() || (Text_[Pos_] == ')' && Depth_ > 0)) throw missing();
    if (apart && Field()) throw missing();
    if (field.Column.empty()) {
      const std::string_view word = Text_[Pos_] == '(' ? Text_.substr(Pos_, 1) : Word();
      const TDateTime day = Day(Text_, word);
      (field.Prefix == "after:" ? query.After : query.Before) = day;
      return;
    }
    const bool group = Text_[Pos_] == '(';
    Emit(std::string(field.Column) + " :", group ? TItem::GroupColumn : TItem::Column);
    if (group) {
      ++Pos_;
      Open();
    } else if (Text_[Pos_] == '"') {
      Emit(Phrase(), TItem::Operand);
    } else {
      const std::string_view word = Word();
      if (apart && IsOperator(word)) throw missing();
      Emit(Term(word), TItem::Operand);
    }
  }

  std::string_view Text_;
  std::size_t Pos_ = 0;
  int Depth_ = 0;  // groups open
  std::string Match_;
  TItem Last_ = TItem::Operator;  // what Match_ ends with; nothing reads as an operator
};

}  // namespace

ESearchQuery::ESearchQuery(std::string_view query, std::string_view cause)
    : std::runtime_error(Worded(lang::search::QueryRejected, {query, cause}, cause)) {}

ESearchQuery ESearchQuery::Malformed(std::string_view query) {
  return ESearchQuery(query, Worded(lang::search::Malformed, {}, "an operator lacks its operand"));
}

TSearchQuery ParseSearchQuery(std::string_view text) {
  return TQueryReader(text).Read();
}

}  // namespace quenby
