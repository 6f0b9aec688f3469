// Linked into every bench: it runs in the locale the sorting tests run in,
// whatever the shell's. Collation keys follow the locale (under C or POSIX
// ICU's default collation makes keys more than twice as long as en_US's),
// and so do the legacy code page and the charset of new text; ICU and the
// code read the variable when first asked, after this has run.

#include <cstdlib>

namespace {

const bool kLocaleSet = [] { return setenv("LC_ALL", "en_US.UTF-8", 1) == 0; }();

}  // namespace
