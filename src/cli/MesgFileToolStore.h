#pragma once
// The message-file kind of the collection verbs: a folder of .eml and .msg
// files that is no Outlook Express store. The key is the file name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LoadWatch.h"
#include "cli/Printer.h"
#include "model/mail/MesgItems.h"

namespace quenby::cli {

bool AcceptsMesgFileFolder(const TCommandLine& line);
std::unique_ptr<TMesgItems> OpenMesgFileFolder(const TCommandLine& line, TLoadWatch* watch);
void ReportMesgFileFolder(TMesgItems& items, std::string_view key, TPrinter& printer);
// The folder and each of its message files.
std::vector<std::string> MesgFileFolderSources(TMesgItems& items, const TCommandLine& line);

}  // namespace quenby::cli
