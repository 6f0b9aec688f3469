#pragma once
// HTML mail bodies as plain text lines, for reading, searching and the
// command-line tool. Nothing is fetched and no script runs: the converter
// only reads the markup. Character references are decoded; white space
// collapses as a browser collapses it, except inside <pre>; block elements
// end lines, paragraphs, headings, lists and tables are set off by an empty
// line; list items get a marker; quoted blocks (<blockquote>) get "> " per
// level, so they read as quote lines. Script, style and title text is
// dropped. Lines carry no trailing blanks; there are no empty lines at the
// start or the end.

#include <string>
#include <string_view>
#include <vector>

namespace quenby {

std::vector<std::u16string> HtmlToTextLines(std::u16string_view html);

}  // namespace quenby
