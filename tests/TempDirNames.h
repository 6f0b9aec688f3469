#pragma once
// The temporary-folder helpers under their short names, for tests that
// write files and read them back inside the quenby namespace.
#include "TempDir.h"

namespace quenby {

using test::FileNames;
using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

}  // namespace quenby
