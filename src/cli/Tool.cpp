/*
 * Runs one call of the tool. RunTool parses the arguments into a command line. Execute answers
 * --version or --help, or hands the line to its verb's executor, and RunTool turns the result into
 * an exit code. Every exception ends in RunTool: a usage error prints its message, the verb's
 * usage line and a hint to --help, while other errors print one error line and give kExitFailure.
 * A file-wide flag records whether collections are left to the process's end.
 */
#include "cli/Tool.h"

#include <new>

#include "cli/CommandLine.h"
#include "cli/ErrorText.h"
#include "cli/Help.h"
#include "cli/Printer.h"
#include "cli/Verbs.h"
#include "platform/Errors.h"

namespace quenby::cli {

namespace {

// Set only by LeaveCollectionsToExit and never cleared; CollectionsLeftToExit reads it.
bool LeftToExit = false;

int Execute(const TCommandLine& line, TPrinter& printer) {
  // Version is checked before Help, so a line with both prints only the version.
  if (line.Version) {
    printer.Usage("quenby " QUENBY_VERSION "\n", false);
    return 0;
  }
  if (line.Help) {
    printer.Usage(HelpText(line.Verb), false);
    return 0;
  }
  switch (line.Verb) {
    case TVerb::Folders: return RunFolders(line, printer);
    case TVerb::DbxRecords: return RunDbxRecords(line, printer);
    case TVerb::List: return RunList(line, printer);
    case TVerb::Show: return RunShow(line, printer);
    case TVerb::Export: return RunExport(line, printer);
    case TVerb::SplitDigest: return RunSplitDigest(line, printer);
    case TVerb::Read: return RunRead(line, printer);
    case TVerb::Attachments: return RunAttachments(line, printer);
    case TVerb::Search: return RunSearch(line, printer);
    case TVerb::Speak: return RunSpeak(line, printer);
    case TVerb::None: break;
  }
  // TVerb::None, or any verb not in the switch, ends here as bad usage.
  return kExitUsage;
}

}  // namespace

void LeaveCollectionsToExit() {
  LeftToExit = true;
}

bool CollectionsLeftToExit() {
  return LeftToExit;
}

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TPrinter printer(out, err);
  LoadToolLanguage();
  // Declared outside try so the bad_alloc handler can name the input; it is still empty when
  // parsing itself runs out of memory.
  std::string input;  // what an allocation failure concerns
  try {
    const TCommandLine line = ParseCommandLine(args);
    input = line.Input;
    const int code = Execute(line, printer);
    // A verb that returned success but printed a warning gives kExitLost (3); any other code is
    // returned unchanged.
    return code == kExitSuccess && printer.Warned() ? kExitLost : code;
  } catch (const EUsage& e) {
    printer.Error(e.what());
    // The usage line only; --help gives the rest.
    const std::string help = HelpText(e.Verb);
    // Keeps the help text up to and including its first newline.
    printer.Usage(help.substr(0, help.find('\n') + 1), true);
    const std::string verb = VerbName(e.Verb);
    // With no verb the hint reads "Try 'quenby --help'."; with a verb named V it reads "Try
    // 'quenby V --help'.".
    printer.Usage("Try 'quenby " + (verb.empty() ? "" : verb + " ") + "--help'.\n", true);
    return kExitUsage;
  } catch (const EStreamError& e) {
    printer.Error(StreamErrorText(e));
  } catch (const std::bad_alloc&) {
    printer.Error(StreamErrorText(EStreamError(TStreamErrorKind::OutOfMemory, input)));
  } catch (const std::exception& e) {
    printer.Error(e.what());
  }
  return kExitFailure;
}

}  // namespace quenby::cli
