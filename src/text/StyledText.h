#pragma once
// Formatted text as the readers of rich formats produce it and the text
// controls show it: paragraphs of runs, each run one character format.
// Line breaks inside a paragraph are U+2028, tabs U+0009.

#include <string>
#include <vector>

namespace quenby {

struct TCharFormat {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 0;  // font size in half points; 0: the control's own size

  bool operator==(const TCharFormat&) const = default;
};

struct TTextRun {
  TCharFormat Format;
  std::u16string Text;
};

struct TTextParagraph {
  std::vector<TTextRun> Runs;  // empty for an empty paragraph
};

struct TStyledText {
  std::vector<TTextParagraph> Paragraphs;
};

}  // namespace quenby
