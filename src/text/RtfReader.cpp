/*
 * Converts RTF, either stored bytes or already decoded UTF-16 text, into a TStyledText of
 * paragraphs and formatted runs. TReader walks the input once, copying the top TGroupState on each
 * "{" and popping it on "}". Each control word is looked up in the Words table and passed to
 * Apply, which sends it to FontTableWord or TextWord depending on the current destination. Text,
 * escaped bytes and special characters go to TBuilder, which holds raw bytes until the code page
 * or format changes and then decodes them into the last run. Byte code pages come from \fcharset
 * or \cpg entries recorded per font in the font table, or else from the document page.
 */
#include "text/RtfReader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "text/CodePages.h"

namespace quenby {

namespace {

constexpr int kAnsiCodePage = 1252;  // \ansi, and a document that names none
constexpr int kUtf8CodePage = 65001;
// FontCodePages takes new font numbers only until it holds this many; after that, new numbers are
// ignored, though a font already known can still be redefined.
constexpr std::size_t kMaxFonts = 4096;
constexpr int kMaxUnicodeSkip = 64;
constexpr int kMaxHalfPoints = 3276;  // 1638 points, the largest size word processors offer
// Parameter digits saturate here while they are read, so a long digit run cannot overflow and the
// value still fits in an int; \fs99999999999 reads as 1000000000 and is then clamped to
// kMaxHalfPoints.
constexpr std::int64_t kMaxParameter = 1'000'000'000;
// A longer name is still consumed whole, but it is looked up as unknown.
constexpr std::size_t kMaxWordLength = 32;  // longer names are no RTF control word

enum class EWord : std::uint8_t {
  Unknown,
  Par,
  Cell,
  Row,
  Char,  // a character of its own (\tab, \emdash, \~ ...)
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  FontSize,
  Plain,
  Pard,
  InTable,
  Hidden,
  Font,
  DefaultFont,
  FontCharset,
  FontCodePage,
  DocCodePage,  // \ansicpgN, or a fixed page for \ansi, \mac, \pc, \pca
  Unicode,
  UnicodeSkip,
  Bin,
  FontTable,
  Skip,  // a destination whose content is not text
};

// One table entry; Char and CodePage matter only for the kinds named in their comments and stay 0
// otherwise.
struct TWord {
  EWord Word = EWord::Unknown;
  char16_t Char = 0;  // for EWord::Char
  int CodePage = 0;   // for the fixed pages of EWord::DocCodePage
};

// Built on the first call as a function-local static. The keys are views of string literals, which
// live as long as the program, so the map never holds dangling views.
const std::unordered_map<std::string_view, TWord>& Words() {
  static const std::unordered_map<std::string_view, TWord> words = [] {
    std::unordered_map<std::string_view, TWord> map{
        {"par", {EWord::Par}},
        {"sect", {EWord::Par}},
        {"page", {EWord::Par}},
        {"line", {EWord::Char, u'\u2028'}},
        {"lbr", {EWord::Char, u'\u2028'}},
        {"cell", {EWord::Cell}},
        {"nestcell", {EWord::Cell}},
        {"row", {EWord::Row}},
        {"nestrow", {EWord::Row}},
        {"tab", {EWord::Char, u'\t'}},
        {"emdash", {EWord::Char, u'\u2014'}},
        {"endash", {EWord::Char, u'\u2013'}},
        {"lquote", {EWord::Char, u'\u2018'}},
        {"rquote", {EWord::Char, u'\u2019'}},
        {"ldblquote", {EWord::Char, u'\u201C'}},
        {"rdblquote", {EWord::Char, u'\u201D'}},
        {"bullet", {EWord::Char, u'\u2022'}},
        {"emspace", {EWord::Char, u'\u2003'}},
        {"enspace", {EWord::Char, u'\u2002'}},
        {"qmspace", {EWord::Char, u'\u2005'}},
        {"zwj", {EWord::Char, u'\u200D'}},
        {"zwnj", {EWord::Char, u'\u200C'}},
        {"zwbo", {EWord::Char, u'\u200B'}},
        {"ltrmark", {EWord::Char, u'\u200E'}},
        {"rtlmark", {EWord::Char, u'\u200F'}},
        {"b", {EWord::Bold}},
        {"i", {EWord::Italic}},
        {"ulnone", {EWord::UnderlineNone}},
        {"fs", {EWord::FontSize}},
        {"plain", {EWord::Plain}},
        {"pard", {EWord::Pard}},
        {"intbl", {EWord::InTable}},
        {"v", {EWord::Hidden}},
        {"f", {EWord::Font}},
        {"deff", {EWord::DefaultFont}},
        {"fcharset", {EWord::FontCharset}},
        {"cpg", {EWord::FontCodePage}},
        {"ansicpg", {EWord::DocCodePage}},
        {"ansi", {EWord::DocCodePage, 0, kAnsiCodePage}},
        {"mac", {EWord::DocCodePage, 0, 10000}},
        {"pc", {EWord::DocCodePage, 0, 437}},
        {"pca", {EWord::DocCodePage, 0, 850}},
        {"u", {EWord::Unicode}},
        {"uc", {EWord::UnicodeSkip}},
        {"bin", {EWord::Bin}},
        {"fonttbl", {EWord::FontTable}},
    };
    // Every kind of underline shows as the one underline the model has.
    for (const std::string_view name :
         {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
          "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
          "ulwave"})
      map.emplace(name, TWord{EWord::Underline});
    // Destinations that hold no text of the document (or, for pictures and
    // objects, data that is never embedded). Word processors mark newer ones
    // with \*, which skips any destination.
    for (const std::string_view name : {"colortbl",
                                        "stylesheet",
                                        "info",
                                        "pict",
                                        "object",
                                        "objdata",
                                        "result",
                                        "header",
                                        "headerl",
                                        "headerr",
                                        "headerf",
                                        "footer",
                                        "footerl",
                                        "footerr",
                                        "footerf",
                                        "footnote",
                                        "fldinst",
                                        "xe",
                                        "tc",
                                        "txe",
                                        "rxe",
                                        "listtable",
                                        "listoverridetable",
                                        "revtbl",
                                        "rsidtbl",
                                        "filetbl",
                                        "generator",
                                        "themedata",
                                        "colorschememapping",
                                        "latentstyles",
                                        "datastore",
                                        "xmlnstbl",
                                        "shp",
                                        "shpinst",
                                        "shppict",
                                        "nonshppict",
                                        "private",
                                        "annotation",
                                        "atnid",
                                        "atnauthor",
                                        "bkmkstart",
                                        "bkmkend",
                                        "pn",
                                        "template",
                                        "docvar",
                                        "userprops",
                                        "pgdsctbl",
                                        "protusertbl",
                                        "listpicture",
                                        "fchars",
                                        "lchars"})
      map.emplace(name, TWord{EWord::Skip});
    return map;
  }();
  return words;
}

// Returns null for any name outside the table, which the caller treats as an unknown word.
const TWord* FindWord(std::string_view name) {
  const auto& words = Words();
  const auto found = words.find(name);
  return found == words.end() ? nullptr : &found->second;
}

// The code page of a font's \fcharset; 0 for the document's own page (ANSI,
// default and symbol fonts, and sets nobody maps).
int CharsetCodePage(int charset) {
  // A charset missing from this switch yields 0, which DefineFontCodePage ignores, so such a font
  // decodes with the document page.
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

// Text outputs literals and characters. FontTable drops literal text and only records font code
// pages. Skip ignores everything until its group closes.
enum class EDestination : std::uint8_t { Text, FontTable, Skip };

// Copied whole on every "{", so a change of format, font or destination lasts only until the
// matching "}".
struct TGroupState {
  TCharFormat Format;
  int Font = -1;  // -1: the document's default font
  int UnicodeSkip = 1;
  EDestination Destination = EDestination::Text;
  bool InTable = false;
  bool Hidden = false;  // \v: the text is not shown
};

// Builds the model: runs merge while their format stays the same, escaped
// bytes wait until the text they belong to is complete (a double-byte
// character comes as two escapes), and a cell's tab is written only when
// another cell follows in its row.
class TBuilder {
 public:
  // One empty paragraph exists from the start, so Target always has a back() to append to.
  TBuilder() { Out.Paragraphs.emplace_back(); }

  // Pending bytes are flushed first, so decoded escapes stay ahead of the new text.
  std::u16string& Text(const TCharFormat& format) {
    Flush();
    return Target(format);
  }

  // Bytes build up until the code page or format changes. For example, two \'hh escapes under page
  // 932 decode together as one double-byte character.
  void Byte(char byte, int codePage, const TCharFormat& format) {
    if (!Pending.empty() && (codePage != PendingCodePage || !(format == PendingFormat))) Flush();
    if (Pending.empty()) {
      PendingCodePage = codePage;
      PendingFormat = format;
    }
    Pending.push_back(byte);
  }

  // For "a\cell\cell b\cell\row": the first \cell owes a tab; the second writes that tab and owes
  // another; "b" writes it before itself; \row drops the last one. The result is "a\t\tb".
  void Cell(const TCharFormat& format) {
    Flush();
    if (TabOwed) Target(format);  // the cell that just ended was empty: its tab now
    TabOwed = true;
  }

  void EndParagraph() {
    Flush();
    TabOwed = false;
    Out.Paragraphs.emplace_back();
  }

  // Only the last paragraph is dropped when empty, such as the one opened by a final \par; empty
  // paragraphs between others are kept.
  TStyledText Finish() {
    Flush();
    if (Out.Paragraphs.back().Runs.empty()) Out.Paragraphs.pop_back();
    return std::move(Out);
  }

 private:
  // A new run starts only when the format differs from the last run's, and an owed tab is written
  // in the new format.
  std::u16string& Target(const TCharFormat& format) {
    auto& runs = Out.Paragraphs.back().Runs;
    if (runs.empty() || !(runs.back().Format == format)) runs.push_back({format, {}});
    std::u16string& text = runs.back().Text;
    if (TabOwed) {
      TabOwed = false;
      text.push_back(u'\t');
    }
    return text;
  }

  void Flush() {
    if (Pending.empty()) return;
    const std::u16string text = CodePageToWide(Pending, PendingCodePage);
    Pending.clear();
    // An empty decoding adds no run.
    if (!text.empty()) Target(PendingFormat) += text;
  }

  TStyledText Out;
  // Raw bytes that all share PendingCodePage and PendingFormat.
  std::string Pending;
  int PendingCodePage = 0;
  TCharFormat PendingFormat;
  // Set by Cell; cleared when written or at the end of a paragraph.
  bool TabOwed = false;
};

template <class CharT>
unsigned Unit(CharT c) {
  // Goes through the unsigned type, so a char byte 0xE9 becomes 233 instead of a negative value.
  return static_cast<std::make_unsigned_t<CharT>>(c);
}

bool IsLetter(unsigned c) {
  // OR-ing 0x20 folds capitals onto small letters; '@' and '[' fold to '`' and '{', which fall
  // outside the range.
  return (c | 0x20u) >= 'a' && (c | 0x20u) <= 'z';
}
bool IsDigit(unsigned c) {
  return c >= '0' && c <= '9';
}

int HexValue(unsigned c) {
  if (IsDigit(c)) return static_cast<int>(c - '0');
  if ((c | 0x20u) >= 'a' && (c | 0x20u) <= 'f') return static_cast<int>((c | 0x20u) - 'a' + 10);
  return -1;
}

template <class CharT>
bool StartsWithCaseless(std::basic_string_view<CharT> text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const unsigned c = Unit(text[i]);
    // Letters in the text are folded to small, so a prefix must be given in small letters;
    // "{\RTF1" matches "{\rtf".
    if ((IsLetter(c) ? (c | 0x20u) : c) != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

template <class CharT>
bool IsRtf(std::basic_string_view<CharT> text) {
  return StartsWithCaseless(text, "{\\rtf") || StartsWithCaseless(text, "{\\urtf");
}

// One pass over the input with an explicit stack of group states. CharT is
// char for stored bytes, char16_t for decoded text.
template <class CharT>
class TReader {
 public:
  // Utf8Literals is decided once from the prefix. The base stack entry is the document-level
  // state, which Close never pops.
  explicit TReader(std::basic_string_view<CharT> input)
      : P(input.data()),
        End(input.data() + input.size()),
        Utf8Literals(StartsWithCaseless(input, "{\\urtf")) {
    Stack.reserve(16);
    Stack.emplace_back();
  }

  TStyledText Read() {
    while (P < End) {
      const unsigned c = Unit(*P);
      if (c == '{') {
        ++P;
        Open();
      } else if (c == '}') {
        ++P;
        if (Close()) break;
      } else if (c == '\\') {
        ++P;
        Control();
      } else if (State().Destination != EDestination::Text) {
        // Literal text in the font table or a skipped group is passed over up to the next brace or
        // backslash, without touching FallbackLeft.
        ++P;
        while (P < End && !IsSyntax(Unit(*P))) ++P;
      } else {
        Literal(c);
      }
    }
    return Out.Finish();
  }

 private:
  static constexpr bool kBytes = sizeof(CharT) == 1;

  static bool IsSyntax(unsigned c) { return c == '{' || c == '}' || c == '\\'; }
  // Characters copied as they are: printable ASCII and tabs, and in decoded
  // text everything above 127.
  static bool IsPlain(unsigned c) {
    // In byte input, bytes above 127 are not plain: Literal sends each one to Byte on its own.
    if (c >= 0x80) return !kBytes;
    return (c >= 0x20 && !IsSyntax(c)) || c == '\t';
  }

  TGroupState& State() { return Stack.back(); }

  void Open() {
    // Past kMaxRtfDepth no state is pushed and Overflow counts the extra groups. Their changes
    // land in the deepest held state and last until that group closes.
    FallbackLeft = 0;  // a fallback never reaches past a brace
    if (Stack.size() > static_cast<std::size_t>(kMaxRtfDepth))
      ++Overflow;
    else
      Stack.push_back(Stack.back());
  }

  // True when the document's outermost group has ended.
  bool Close() {
    // Returns true once the "{\rtf" group itself closes; Read then stops and ignores the rest of
    // the input.
    FallbackLeft = 0;
    if (Overflow > 0) {
      --Overflow;
      return false;
    }
    if (Stack.size() == 1) return false;  // a stray brace outside every group
    Stack.pop_back();
    return Stack.size() == 1;
  }

  void Literal(unsigned c) {
    // A fallback swallows one character per call, even within a run of plain text.
    if (FallbackLeft > 0) {
      --FallbackLeft;
      ++P;
      return;
    }
    const bool shown = !State().Hidden;
    if (kBytes && c >= 0x80) {
      if (shown)
        Out.Byte(static_cast<char>(c), Utf8Literals ? kUtf8CodePage : CodePage(), State().Format);
      ++P;
      return;
    }
    const CharT* start = P;
    while (P < End && IsPlain(Unit(*P))) ++P;
    if (P == start) {
      // One control character, such as CR or LF, is dropped per call.
      ++P;  // line ends of the source and other control characters
      return;
    }
    if (shown) Out.Text(State().Format).append(start, P);
  }

  void Control() {
    // Follows a backslash. A letter starts a control word; anything else is a one-character
    // symbol.
    if (P == End) return;
    const unsigned c = Unit(*P);
    if (IsLetter(c)) return ControlWord();
    ++P;
    switch (c) {
      case '\'': return Escape();
      case '\\':
      case '{':
      // Escaped braces and backslashes go through the Char path, so they respect Hidden and the
      // fallback count.
      case '}': return Apply({EWord::Char, static_cast<char16_t>(c)}, false, 0);
      case '~': return Apply({EWord::Char, u'\u00A0'}, false, 0);
      case '_': return Apply({EWord::Char, u'\u2011'}, false, 0);
      // \* reaches TextWord or FontTableWord as Skip, so the group it opens is ignored.
      case '*': return Apply({EWord::Skip}, false, 0);
      case '\r':
      // A backslash before a line end is a paragraph mark.
      case '\n': return Apply({EWord::Par}, false, 0);
      // Unknown symbols still use up one fallback character in Apply.
      default: return Apply({}, false, 0);  // \- \: \| and the unknown
    }
  }

  void ControlWord() {
    char name[kMaxWordLength];
    std::size_t length = 0;
    for (; P < End && IsLetter(Unit(*P)); ++P, ++length)
      if (length < kMaxWordLength) name[length] = static_cast<char>(*P);
    bool negative = false;
    if (P + 1 < End && Unit(*P) == '-' && IsDigit(Unit(P[1]))) {
      negative = true;
      ++P;
    }
    bool hasParameter = false;
    std::int64_t value = 0;
    for (; P < End && IsDigit(Unit(*P)); ++P) {
      hasParameter = true;
      value = std::min(value * 10 + (Unit(*P) - '0'), kMaxParameter);
    }
    if (P < End && Unit(*P) == ' ') ++P;
    const TWord* word = length <= kMaxWordLength ? FindWord({name, length}) : nullptr;
    Apply(word ? *word : TWord{}, hasParameter, static_cast<int>(negative ? -value : value));
  }

  void Escape() {
    int byte = 0;
    // Both hex digits are consumed before the destination is checked, so skipped escapes still
    // leave the cursor right. A bad digit stops the escape there.
    for (int i = 0; i < 2; ++i) {
      const int digit = P < End ? HexValue(Unit(*P)) : -1;
      if (digit < 0) return;  // a broken escape stands for nothing
      byte = byte * 16 + digit;
      ++P;
    }
    if (State().Destination != EDestination::Text) return;
    if (FallbackLeft > 0) {
      --FallbackLeft;
      return;
    }
    if (!State().Hidden) Out.Byte(static_cast<char>(byte), CodePage(), State().Format);
  }

  void Apply(const TWord& word, bool hasParameter, int parameter) {
    // Handled before the Skip check, so binary data is jumped over even inside skipped groups. A
    // negative or missing count skips nothing.
    if (word.Word == EWord::Bin) {
      // The data is skipped wherever it stands, so that its bytes are never
      // read as braces; it counts as one fallback character.
      const auto count = static_cast<std::size_t>(std::max(parameter, 0));
      P += std::min(count, static_cast<std::size_t>(End - P));
      if (FallbackLeft > 0) --FallbackLeft;
      return;
    }
    TGroupState& state = State();
    // Inside a skipped group no word changes state or uses up fallback characters.
    if (state.Destination == EDestination::Skip) return;
    if (FallbackLeft > 0) {
      --FallbackLeft;
      return;
    }
    if (state.Destination == EDestination::FontTable)
      FontTableWord(word.Word, hasParameter, parameter);
    else
      TextWord(word, hasParameter, parameter);
  }

  void FontTableWord(EWord word, bool hasParameter, int parameter) {
    switch (word) {
      // \fN names the font that the following \fcharset and \cpg describe; a bare \f leaves
      // nothing defined.
      case EWord::Font: DefinedFont = hasParameter ? parameter : -1; break;
      case EWord::FontCharset: DefineFontCodePage(CharsetCodePage(parameter)); break;
      case EWord::FontCodePage: DefineFontCodePage(parameter); break;
      case EWord::Skip: State().Destination = EDestination::Skip; break;
      default: break;
    }
  }

  void DefineFontCodePage(int codePage) {
    // A code page of 0 from an unmapped charset, or a negative one, is ignored.
    if (DefinedFont < 0 || codePage <= 0) return;
    if (FontCodePages.size() < kMaxFonts || FontCodePages.count(DefinedFont))
      FontCodePages[DefinedFont] = codePage;
  }

  void TextWord(const TWord& word, bool hasParameter, int parameter) {
    TGroupState& state = State();
    // \b and \b1 switch on; \b0 switches off.
    const bool on = !hasParameter || parameter != 0;
    switch (word.Word) {
      // Inside a table, a paragraph mark adds a space, so the row stays one line.
      case EWord::Par:
        // A cell's own paragraphs stay on its row's line.
        if (state.InTable)
          Out.Text(state.Format).push_back(u' ');
        else
          Out.EndParagraph();
        break;
      case EWord::Cell: Out.Cell(state.Format); break;
      case EWord::Row: Out.EndParagraph(); break;
      case EWord::Char:
        if (!state.Hidden) Out.Text(state.Format).push_back(word.Char);
        break;
      case EWord::Bold: state.Format.Bold = on; break;
      case EWord::Italic: state.Format.Italic = on; break;
      case EWord::Underline: state.Format.Underline = on; break;
      case EWord::UnderlineNone: state.Format.Underline = false; break;
      // \fs24 is 24 half points, which is 12 points. \fs0, a missing or negative value gives 0;
      // \fs99999 gives 3276.
      case EWord::FontSize:
        state.Format.HalfPoints =
            hasParameter && parameter > 0 ? std::min(parameter, kMaxHalfPoints) : 0;
        break;
      // Resets character formatting only; InTable and the destination stay as they are.
      case EWord::Plain:
        state.Format = {};
        state.Font = -1;
        state.Hidden = false;
        break;
      case EWord::Pard: state.InTable = false; break;
      case EWord::InTable: state.InTable = true; break;
      case EWord::Hidden: state.Hidden = on; break;
      case EWord::Font: state.Font = hasParameter ? parameter : -1; break;
      case EWord::DefaultFont: DefaultFont = hasParameter ? parameter : -1; break;
      case EWord::DocCodePage:
        // \ansicpg0 or \ansicpg with no number leaves the page unchanged.
        if (word.CodePage)
          DocCodePage = word.CodePage;
        else if (hasParameter && parameter > 0)
          DocCodePage = parameter;
        break;
      case EWord::Unicode: Unicode(parameter); break;
      case EWord::UnicodeSkip: state.UnicodeSkip = std::clamp(parameter, 0, kMaxUnicodeSkip); break;
      case EWord::FontTable: state.Destination = EDestination::FontTable; break;
      case EWord::Skip: state.Destination = EDestination::Skip; break;
      default: break;
    }
  }

  // \uN takes a signed 16-bit value (negative for units above 32767); the
  // next \ucN characters are the fallback for readers without Unicode.
  void Unicode(int value) {
    const int unit = value < 0 ? value + 0x10000 : value;
    if (unit > 0 && unit <= 0xFFFF && !State().Hidden)
      Out.Text(State().Format).push_back(static_cast<char16_t>(unit));
    // Set even when nothing was output, so the replacement characters are still dropped.
    FallbackLeft = State().UnicodeSkip;
  }

  int CodePage() const {
    // The group's font, else \deff, decides; a font without a recorded page falls back to the
    // document page.
    const int font = Stack.back().Font >= 0 ? Stack.back().Font : DefaultFont;
    if (font >= 0)
      if (const auto found = FontCodePages.find(font); found != FontCodePages.end())
        return found->second;
    return DocCodePage;
  }

  const CharT* P;
  const CharT* End;
  const bool Utf8Literals;
  std::vector<TGroupState> Stack;
  std::size_t Overflow = 0;  // groups opened beyond kMaxRtfDepth and not yet closed
  int FallbackLeft = 0;
  int DocCodePage = kAnsiCodePage;
  int DefaultFont = -1;
  // The font being defined in the font table; it carries across the table's groups.
  int DefinedFont = -1;
  std::unordered_map<int, int> FontCodePages;
  TBuilder Out;
};

}  // namespace

bool IsRtfText(std::string_view bytes) {
  return IsRtf(bytes);
}
bool IsRtfText(std::u16string_view text) {
  return IsRtf(text);
}

TStyledText ReadRtf(std::string_view bytes) {
  // Each call builds a fresh reader, so no state is shared between documents.
  return TReader<char>(bytes).Read();
}
TStyledText ReadRtf(std::u16string_view text) {
  return TReader<char16_t>(text).Read();
}

}  // namespace quenby
