#pragma once
// The quenby tool as a function, so that tests run it in-process.

#include <ostream>
#include <string>
#include <vector>

namespace quenby::cli {

// The exit codes: 0 success, 1 failure (reported on err), 2 bad usage,
// 3 done, but something of the input was skipped or cut (each such loss is
// a warning on err).
enum TExitCode : int { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2, kExitLost = 3 };

// args without the program name. Returns the exit code.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// For the tool's own process, which ends with the verb: the collection a
// listing read is left to the process's end instead of being freed item by
// item, a fair share of a large listing's time. Tests, which run many verbs
// in one process, leave it off.
void LeaveCollectionsToExit();
bool CollectionsLeftToExit();

}  // namespace quenby::cli
