#pragma once
// Runs the quenby tool in-process and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "cli/Tool.h"

namespace quenby::test {

struct TRun {
  int Code;
  std::string Out, Err;
};

inline TRun RunQuenby(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunTool(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace quenby::test
