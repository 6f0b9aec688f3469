#pragma once
// The Outlook Express kind of the collection verbs: a folder file, or a
// store folder with --folder NAME.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LoadWatch.h"
#include "cli/Printer.h"
#include "model/mail/MesgItems.h"

namespace quenby::cli {

bool AcceptsOeStore(const TCommandLine& line);
std::unique_ptr<TMesgItems> OpenOeStore(const TCommandLine& line, TLoadWatch* watch);
void ReportOeStore(TMesgItems& items, std::string_view key, TPrinter& printer);
std::vector<std::string> OeStoreSources(TMesgItems& items, const TCommandLine& line);

}  // namespace quenby::cli
