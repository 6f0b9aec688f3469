#include "cli/ErrorText.h"

#include "settings/GlobStrings.h"
#include "settings/ShippedFiles.h"

namespace quenby::cli {

void LoadToolLanguage() {
  const std::string file = FindShippedFile(kLanguageFileName);
  if (file.empty() || GlobStrings()->LoadedFile() == file) return;
  try {
    LoadLanguage(file);
  } catch (const std::exception&) {
    // A broken language file must not hide the error being reported.
  }
}

}  // namespace quenby::cli
