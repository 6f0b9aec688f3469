#pragma once
// A message's body as the reader reads it and as GMime's whole object tree
// reads it, each written out as text (or the error), for tests that hold
// the reader's shortcuts to the tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "platform/LegacyCodePage.h"
#include "text/GMimeAdapter.h"
#include "text/MimeMessage.h"

namespace quenby {

inline std::string Described(const std::vector<std::string>& body,
                             const std::vector<TMimePart>& parts) {
  std::string out;
  for (const std::string& line : body) out += "body " + line + "\n";
  for (const TMimePart& part : parts) {
    out += "part " + std::to_string(static_cast<int>(part.Kind)) + " " + part.ContentType + " " +
           part.Charset + " " + part.FileName + " " + part.Data + "\n";
    for (const std::string& line : part.Lines) out += "  " + line + "\n";
  }
  return out;
}

// What GMime makes of the message, as the reader's result or its error.
inline std::string GMimeReading(std::string_view bytes) {
  std::string storage;
  bytes = WithCrLfLineEnds(bytes, storage);
  THeaderLines headers;
  const std::size_t start = headers.Parse(bytes);
  TMimeMessage forCharset;
  forCharset.Parse(bytes, true);
  const std::string charset = forCharset.CharSet();
  try {
    const gmime_detail::TParsedBody parsed = gmime_detail::ParseBodyTree(
        headers, bytes.substr(start), charset.empty() ? LegacyCodePage() : charset, {});
    return Described(parsed.Body, parsed.Parts);
  } catch (const EStreamError& e) {
    return std::string("error ") + e.what();
  }
}

inline std::string Reading(std::string_view bytes) {
  TMimeMessage message;
  try {
    message.Parse(bytes, false);
  } catch (const EStreamError& e) {
    return std::string("error ") + e.what();
  }
  return Described(message.BodyLines(), message.Parts());
}

// Holds the reader to the tree on every file under folder of at most
// maxBytes (empty ones left out); returns how many were read.
inline int ReadFilesAsTheTree(const std::filesystem::path& folder, std::uintmax_t maxBytes) {
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.file_size() == 0 || entry.file_size() > maxBytes)
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(Reading(bytes.str()), GMimeReading(bytes.str()));
    ++read;
  }
  return read;
}

}  // namespace quenby
