#pragma once
// The main options: how messages open, the message pane's clean-up and
// marks, the expert view, automatic Russian recoding and the language file.

namespace quenby {

class TOptions;

// OK stores the options and loads the language file named, which is then
// remembered; one that does not load is reported and the one in force
// stays. True when closed with OK.
bool EditOptions(TOptions& options);

}  // namespace quenby
