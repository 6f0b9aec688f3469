// quenby: the command-line tool over the core.
#include <cstdlib>
#include <iostream>

#include "cli/Tool.h"

int main(int argc, char** argv) {
  // Without TZ, glibc reads the zone file again (a stat at least) on every
  // mktime, once per listed date; named, the same zone is read once.
  ::setenv("TZ", ":/etc/localtime", 0);
  std::ios::sync_with_stdio(false);
  // A leak checker would take what the process leaves to its end for leaks.
#ifndef __SANITIZE_ADDRESS__
  quenby::cli::LeaveCollectionsToExit();
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = quenby::cli::RunTool(args, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "quenby: cannot write to standard output\n";
    return 1;
  }
  return code;
}
