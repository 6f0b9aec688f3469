#pragma once
// A search as the user types it: FTS5's own syntax (words, "phrases",
// prefix*, AND/OR/NOT, parentheses) plus the field prefixes from:, to:,
// subject: and the date bounds after:YYYY-MM-DD (from that day on) and
// before:YYYY-MM-DD (up to the day before). A word holding punctuation (an
// address, an order number such as A-123, a time such as 10:30) is searched
// as a phrase of its parts, so that nothing typed inside a word is read as
// syntax.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/MesgDates.h"

namespace quenby {

// A search that cannot be run; what() is the language file's text naming
// the search and the cause.
class ESearchQuery : public std::runtime_error {
 public:
  ESearchQuery(std::string_view query, std::string_view cause);
  // FTS5 could not read the expression: an operator or a bracket with
  // nothing to search on one side ("lunch OR", "NOT x", "( )").
  static ESearchQuery Malformed(std::string_view query);
};

struct TSearchQuery {
  std::string Text;                 // as typed, for messages
  std::string Match;                // the FTS5 expression; empty: no text condition
  std::optional<TDateTime> After;   // local midnight of the first day included
  std::optional<TDateTime> Before;  // local midnight of the first day left out
  bool Empty() const { return Match.empty() && !After && !Before; }
};

// Raises ESearchQuery for a date that is not a real YYYY-MM-DD day or a
// field prefix without a value (none follows, or an operator, a closing
// bracket or another field does); FTS5 itself judges the rest when run.
TSearchQuery ParseSearchQuery(std::string_view text);

}  // namespace quenby
