#pragma once
// The Unix mailbox kind of the collection verbs: a .mbox or .mbx file, or
// any file that begins with a "From " line. Keys are separator offsets.

#include <memory>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/LoadWatch.h"
#include "cli/Printer.h"
#include "model/mail/MesgItems.h"

namespace quenby::cli {

bool AcceptsMailbox(const TCommandLine& line);
std::unique_ptr<TMesgItems> OpenMailbox(const TCommandLine& line, TLoadWatch* watch);
// Names each message the load left out (too large to hold in memory).
void ReportMailbox(TMesgItems& items, std::string_view key, TPrinter& printer);

}  // namespace quenby::cli
