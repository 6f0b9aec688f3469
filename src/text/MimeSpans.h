#pragma once
// The layout of a MIME body read off its raw bytes: a multipart body split
// at its boundary lines, a part split into its header fields and content.
// Each split answers only for a plain layout, on which GMime's parser reads
// the same parts; anything else (a part header that is not "name: value",
// boundaries that begin one another or run past a thousand characters)
// gets no answer, and the caller leaves the body to GMime.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenby {

// One header field as written: the value after the colon, folds kept.
struct TSpanField {
  std::string_view Name;
  std::string_view Value;
};

struct TPartSpan {
  std::vector<TSpanField> Fields;
  std::string_view Content;  // up to the next boundary line
  std::size_t LineEnd = 0;   // of Content's end, the boundary line's
};

// A Content-Type or Content-Disposition value in its plainest form, of at
// most 2,000 bytes: the main value, then parameters each a token or a
// quoted string without escapes or encoded words, no name twice, nothing
// else. GMime's tree reads such a value the same; anything else gets no
// answer.
struct TPlainField {
  std::string Main;  // lower case: "type/subtype", or the disposition
  std::vector<std::pair<std::string, std::string>> Parameters;  // names in lower case

  // The parameter's value; null when there is none.
  const std::string* Parameter(std::string_view name) const;
};
// type: the main value is "type/subtype".
std::optional<TPlainField> ReadPlainField(std::string_view value, bool type);

// A part's content without the line end that the boundary line after it
// takes; a nested multipart's own boundary lines are read in Content.
std::string_view LeafContent(const TPartSpan& span);

// A part between two boundary lines, before the line end that the next
// boundary line takes (LineEnd bytes, 1 or 2, off the end of its content).
struct TBodyPart {
  std::string_view Bytes;
  std::size_t LineEnd = 1;
};

// The parts of a multipart body between its boundary lines, read as GMime's
// parser reads them: none before the first opening line, none after the
// closing one, and when it never closes, the last runs to the body's end
// and loses endLineEnd bytes there (the line end the boundary line after
// the body takes; 0 at the message's end). outer are the boundaries of the
// multiparts around it.
std::optional<std::vector<TBodyPart>> SplitMultipart(std::string_view body,
                                                     std::string_view boundary,
                                                     const std::vector<std::string>& outer,
                                                     std::size_t endLineEnd);

// A part's header block, which must end with an empty line, and what follows
// it.
std::optional<TPartSpan> SplitPart(const TBodyPart& part);

}  // namespace quenby
