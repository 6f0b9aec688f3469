/*
 * Turns HTML into plain text lines in one pass. TConverter::Run alternates between text and
 * markup. Text goes through DecodeReferences and then to TLineWriter. Tags only change state: the
 * line ends a block wants, the quote level, the list stack and the <pre> depth. The writer holds
 * requested line ends until content arrives, so blocks closing the document add nothing, and
 * script, style and title bodies are skipped up to their end tag.
 */
#include "text/HtmlToText.h"

#include <algorithm>
#include <string>

#include "text/HtmlEntities.h"

namespace quenby {

namespace {

// Deeper nesting is drawn as this deep, so hostile markup cannot make the
// output grow with the square of its size.
constexpr int kMaxLevels = 10;

bool IsHtmlSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
bool IsAsciiAlpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
char LowerAscii(char16_t c) {
  return static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c);
}

// Code points past the BMP become a surrogate pair: for U+1F600 the subtraction leaves 0xF600,
// giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Text between tags with its character references decoded. A reference
// that is not well formed or not known stays as written.
std::u16string DecodeReferences(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find(u'&', i);
    if (amp == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    std::size_t j = amp + 1;
    char32_t code = 0;
    if (j < text.size() && text[j] == u'#') {
      const bool hex = j + 1 < text.size() && (text[j + 1] == u'x' || text[j + 1] == u'X');
      j += hex ? 2 : 1;
      const std::size_t digits = j;
      std::uint64_t value = 0;
      for (; j < text.size(); ++j) {
        const char16_t c = text[j];
        int digit = -1;
        if (IsAsciiDigit(c))
          digit = c - u'0';
        else if (hex && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f')
          digit = LowerAscii(c) - 'a' + 10;
        if (digit < 0) break;
        // Clamping at 0x110000 keeps a long digit run from overflowing; that value is past
        // U+10FFFF, so NumericEntity gives U+FFFD, as for "&#99999999999;".
        value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
      }
      // With no digits ("&#;", "&#x;") code stays 0 and the text is kept as written.
      if (j > digits) code = NumericEntity(value);
    } else {
      std::string name;
      for (;
           j < text.size() && name.size() < 32 && (IsAsciiAlpha(text[j]) || IsAsciiDigit(text[j]));
           ++j)
        name.push_back(static_cast<char>(text[j]));
      code = NamedEntity(name);
    }
    // Only the "&" is copied and scanning resumes right after it, so "&bogus;" comes out
    // unchanged.
    if (code == 0) {
      out.push_back(u'&');
      i = amp + 1;
      continue;
    }
    // The semicolon is optional and consumed when present.
    if (j < text.size() && text[j] == u';') ++j;
    AppendCodePoint(out, code);
    i = j;
  }
  return out;
}

// Builds the lines: collapses white space, writes line breaks that block
// elements ask for only when more text follows, and starts each line with
// the quote marks of its level.
class TLineWriter {
 public:
  // Blanks only set a pending space, which BeginContent writes just between content on one line,
  // so a run of white space becomes one blank and blanks at a line's start or end vanish. U+00A0
  // is content, so it survives collapsing as a plain blank.
  void Text(std::u16string_view text) {
    for (const char16_t c : text) {
      if (IsHtmlSpace(c)) {
        Space_ = true;
        continue;
      }
      BeginContent();
      Line_.push_back(c == u'\u00A0' ? u' ' : c);
    }
  }
  // <pre> text: blanks and line ends as they are.
  void Preformatted(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      // CR LF counts as one line end; a lone CR or LF ends a line too.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
      if (c == u'\n' || c == u'\r') {
        LineBreak();
        continue;
      }
      BeginContent();
      Line_.push_back(c == u'\u00A0' ? u' ' : c);
    }
  }
  // A list marker; one blank separates it from the item's text.
  void Marker(std::u16string_view marker) {
    // BeginContent applies pending line ends and the quote prefix before the marker; the pending
    // space then puts one blank before the item's text.
    BeginContent();
    Line_.append(marker);
    Space_ = true;
  }
  void LineBreak() {
    // Pending block breaks come first; the line then ends even when empty, so "a<br><br>b" leaves
    // an empty line between a and b.
    Resolve();
    EndLine();
  }
  void Space() { Space_ = true; }
  // At least lineEnds line ends before the next text (2: an empty line).
  void Block(int lineEnds) { Wanted_ = std::max(Wanted_, lineEnds); }
  void SetQuoteLevel(int level) { QuoteLevel_ = std::clamp(level, 0, kMaxLevels); }

  std::vector<std::u16string> Finish() {
    // A Block request still pending here is never resolved, so it adds nothing.
    if (LineHasText_) EndLine();
    while (!Lines_.empty() && Lines_.back().empty()) Lines_.pop_back();
    const auto first = std::find_if(Lines_.begin(), Lines_.end(),
                                    [](const std::u16string& line) { return !line.empty(); });
    Lines_.erase(Lines_.begin(), first);
    return std::move(Lines_);
  }

 private:
  void Resolve() {
    // Line ends written since the last content count toward Wanted_: after text, Block(2) writes
    // two (ending the line, then an empty one), but after a <br> only one more. Before any output
    // the request is dropped.
    if (!Lines_.empty() || LineHasText_)
      while (LineEnds_ < Wanted_) EndLine();
    Wanted_ = 0;
  }
  void BeginContent() {
    Resolve();
    if (!LineHasText_) {
      // The quote prefix goes only on a line's first content, at the level then current; a pending
      // space at line start is dropped.
      for (int level = 0; level < QuoteLevel_; ++level) Line_.append(u"> ");
    } else if (Space_) {
      Line_.push_back(u' ');
    }
    Space_ = false;
    LineHasText_ = true;
    LineEnds_ = 0;
  }
  void EndLine() {
    while (!Line_.empty() && (Line_.back() == u' ' || Line_.back() == u'\t')) Line_.pop_back();
    Lines_.push_back(std::move(Line_));
    Line_.clear();
    LineHasText_ = false;
    Space_ = false;
    ++LineEnds_;
  }

  std::vector<std::u16string> Lines_;
  std::u16string Line_;
  bool LineHasText_ = false;
  bool Space_ = false;
  int LineEnds_ = 0;
  int Wanted_ = 0;
  int QuoteLevel_ = 0;
};

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Set off by an empty line.
bool IsParagraph(std::string_view name) {
  return OneOf(name,
               {"p", "h1", "h2", "h3", "h4", "h5", "h6", "table", "dl", "hr", "blockquote", "pre"});
}
// On lines of their own.
bool IsBlock(std::string_view name) {
  return OneOf(name,
               {"div",        "li",     "tr",      "dt",      "dd",      "address", "article",
                "aside",      "body",   "caption", "center",  "details", "dialog",  "fieldset",
                "figcaption", "figure", "footer",  "form",    "header",  "html",    "legend",
                "main",       "nav",    "option",  "section", "summary"});
}
// Their text is not shown: nothing after the start tag is markup until the
// end tag, as a browser reads them.
bool IsHiddenRawText(std::string_view name) {
  return OneOf(name, {"script", "style", "title"});
}

struct TList {
  bool Ordered = false;
  int Items = 0;
};

class TConverter {
 public:
  explicit TConverter(std::u16string_view html) : Html_(html) {}

  // Each pass writes the text up to the next "<", then Markup says where text resumes.
  std::vector<std::u16string> Run() {
    std::size_t i = 0;
    while (i < Html_.size()) {
      const std::size_t lt = Html_.find(u'<', i);
      const std::size_t end = lt == std::u16string_view::npos ? Html_.size() : lt;
      WriteText(Html_.substr(i, end - i));
      if (end == Html_.size()) break;
      i = Markup(end);
    }
    return Out_.Finish();
  }

 private:
  void WriteText(std::u16string_view raw) {
    if (raw.empty()) return;
    const std::u16string text = DecodeReferences(raw);
    if (Pre_ == 0) {
      Out_.Text(text);
      return;
    }
    std::u16string_view view(text);
    // A line end right after <pre> belongs to the tag, not to the text.
    if (SkipPreLineEnd_ && !view.empty() && view.front() == u'\r') view.remove_prefix(1);
    if (SkipPreLineEnd_ && !view.empty() && view.front() == u'\n') view.remove_prefix(1);
    SkipPreLineEnd_ = false;
    Out_.Preformatted(view);
  }

  std::size_t Find(std::u16string_view what, std::size_t from) const {
    const std::size_t at = Html_.find(what, from);
    return at == std::u16string_view::npos ? Html_.size() : at;
  }

  // Reads the markup that starts at lt ("<"); returns where text goes on.
  std::size_t Markup(std::size_t lt) {
    const std::size_t next = lt + 1;
    const char16_t c = next < Html_.size() ? Html_[next] : u'\0';
    if (c == u'!') {
      // An unclosed comment, CDATA section or declaration swallows the rest of the input: Find
      // returns the end and Past clamps to it.
      if (Html_.substr(next).starts_with(u"!--")) return Past(Find(u"-->", next + 3), 3);
      if (Html_.substr(next).starts_with(u"![CDATA[")) return Past(Find(u"]]>", next), 3);
      return Past(Find(u">", next), 1);
    }
    if (c == u'?') return Past(Find(u">", next), 1);
    const bool endTag = c == u'/';
    const std::size_t nameStart = endTag ? next + 1 : next;
    // A "<" or "</" not followed by a letter is text: "<" is written directly and scanning resumes
    // right after it, as in "a < b".
    if (nameStart >= Html_.size() || !IsAsciiAlpha(Html_[nameStart])) {
      Out_.Text(u"<");
      return next;
    }
    std::string name;
    std::size_t j = nameStart;
    for (; j < Html_.size() && (IsAsciiAlpha(Html_[j]) || IsAsciiDigit(Html_[j])); ++j)
      if (name.size() < 16) name.push_back(LowerAscii(Html_[j]));
    const std::size_t after = TagEnd(j);
    if (endTag) {
      EndTag(name);
      return after;
    }
    StartTag(name);
    // FindEndTag already returns the position past ">", so no length is added; the raw text is
    // never written.
    if (IsHiddenRawText(name)) return Past(FindEndTag(name, after), 0);
    return after;
  }

  std::size_t Past(std::size_t at, std::size_t length) const {
    return std::min(Html_.size(), at + length);
  }

  // Past the ">" of a tag; a quoted attribute value may hold ">".
  std::size_t TagEnd(std::size_t from) const {
    // A quote opens a value only after "=" (blanks between allowed), so in <a href="x>y"> the
    // inner ">" is skipped; an unclosed quote makes the rest of the input the tag.
    bool afterEquals = false;
    for (std::size_t j = from; j < Html_.size(); ++j) {
      const char16_t c = Html_[j];
      if (c == u'>') return j + 1;
      if ((c == u'"' || c == u'\'') && afterEquals) {
        const std::size_t close = Html_.find(c, j + 1);
        if (close == std::u16string_view::npos) return Html_.size();
        j = close;
        afterEquals = false;
      } else if (c == u'=') {
        afterEquals = true;
      } else if (!IsHtmlSpace(c)) {
        afterEquals = false;
      }
    }
    return Html_.size();
  }

  // Past the end tag "</name ...>" of a raw-text element; the end of the
  // text when it has none.
  std::size_t FindEndTag(std::string_view name, std::size_t from) const {
    // Matches the name ignoring case and needs a non-letter after it, so "</SCRIPT >" ends a
    // script but "</scripts>" does not; a failed candidate moves on to the next "</".
    for (std::size_t at = Find(u"</", from); at < Html_.size(); at = Find(u"</", at + 2)) {
      std::size_t j = at + 2;
      std::size_t k = 0;
      while (k < name.size() && j < Html_.size() && LowerAscii(Html_[j]) == name[k]) ++j, ++k;
      if (k == name.size() && (j == Html_.size() || !IsAsciiAlpha(Html_[j]))) return TagEnd(j);
    }
    return Html_.size();
  }

  void StartTag(const std::string& name) {
    if (name == "br") {
      Out_.LineBreak();
    } else if (name == "ul" || name == "ol") {
      // The outermost list is set off by an empty line, a nested one by a single line end.
      Out_.Block(Lists_.empty() ? 2 : 1);
      Lists_.push_back({name == "ol", 0});
    } else if (name == "li") {
      Out_.Block(1);
      Out_.Marker(ListMarker());
    } else if (name == "td" || name == "th") {
      // Cells on a row are separated by one blank.
      Out_.Space();
    } else if (IsParagraph(name)) {
      Out_.Block(2);
      // Quotes_ itself is not capped; SetQuoteLevel clamps what the writer uses to kMaxLevels.
      if (name == "blockquote") Out_.SetQuoteLevel(++Quotes_);
      if (name == "pre") {
        // A counter, so nested <pre> stays preformatted until the outermost closes.
        ++Pre_;
        SkipPreLineEnd_ = true;
      }
    } else if (IsBlock(name)) {
      Out_.Block(1);
    }
  }

  void EndTag(const std::string& name) {
    if (name == "ul" || name == "ol") {
      // Stray end tags are ignored: the list stack, Quotes_ and Pre_ never go below empty or zero.
      if (!Lists_.empty()) Lists_.pop_back();
      Out_.Block(Lists_.empty() ? 2 : 1);
    } else if (IsParagraph(name)) {
      Out_.Block(2);
      if (name == "blockquote" && Quotes_ > 0) Out_.SetQuoteLevel(--Quotes_);
      if (name == "pre" && Pre_ > 0) --Pre_;
    } else if (IsBlock(name)) {
      Out_.Block(1);
    }
  }

  std::u16string ListMarker() {
    // Two blanks of indent per level past the first, capped at kMaxLevels; an ordered list numbers
    // its own items, so the second item of an "ol" inside a "ul" is "  2.".
    const int depth = std::min<int>(static_cast<int>(Lists_.size()), kMaxLevels);
    std::u16string marker(static_cast<std::size_t>(std::max(depth - 1, 0) * 2), u' ');
    if (Lists_.empty() || !Lists_.back().Ordered) return marker + u"*";
    const std::string number = std::to_string(++Lists_.back().Items) + ".";
    marker.append(number.begin(), number.end());
    return marker;
  }

  std::u16string_view Html_;
  TLineWriter Out_;
  std::vector<TList> Lists_;
  int Quotes_ = 0;
  int Pre_ = 0;
  bool SkipPreLineEnd_ = false;
};

}  // namespace

std::vector<std::u16string> HtmlToTextLines(std::u16string_view html) {
  return TConverter(html).Run();
}

}  // namespace quenby
