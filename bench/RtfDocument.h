#pragma once
// A 1 MB rich text document of the shape word processors write: a font and
// colour table, styled paragraphs, Cyrillic as \'hh escapes, \uN characters
// with fallbacks, a table every few paragraphs and a small picture.

#include <string>

namespace quenby::bench {

inline constexpr std::size_t kRtfDocumentSize = 1 << 20;

inline const std::string& RtfDocument() {
  static const std::string text = [] {
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Writer 10.0;}\\viewkind4\\uc1\r\n";
    for (int n = 0; out.size() < kRtfDocumentSize; ++n) {
      out += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 Paragraph " + std::to_string(n) +
             " has \\b bold\\b0 , \\i italic\\i0  and \\ul underlined\\ulnone  words, "
             "a \\cf1 coloured\\cf0  phrase and a long plain sentence that carries most of "
             "the text of an ordinary letter.\\par\r\n"
             "\\f1\\fs24 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'fd\\'f2\\'ee \\'f0\\'f3\\'f1\\'f1"
             "\\'ea\\'e8\\'e9 \\'f2\\'e5\\'ea\\'f1\\'f2.\\f0\\fs22\\line "
             "\\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090? \\u-10179?\\u-8704?\\par\r\n";
      if (n % 8 == 0)
        out +=
            "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\r\n"
            "\\pard\\intbl Item\\cell Count\\cell Price\\cell\\row\r\n"
            "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\r\n"
            "\\pard\\intbl Paper\\cell 12\\cell 3.50\\cell\\row\\pard\r\n"
            "{\\pict\\pngblip\\picw32\\pich32 89504e470d0a1a0a0000000d4948445200000020}\r\n";
    }
    return out + "}\r\n";
  }();
  return text;
}

}  // namespace quenby::bench
