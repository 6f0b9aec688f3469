// The reader takes the body of a plain text message as it is, without
// GMime: for every message, crafted and real, it must read exactly what
// GMime reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "TreeReading.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;

TEST(VerbatimBody, PlainTextBodiesReadAsGMimeReadsThem) {
  const std::string body = "Line one\r\n\r\n  indented \xe9\xf0\r\nlast";
  const char* headers[] = {
      "",
      "Content-Type: text/plain\r\n",
      "Content-Type: text/plain;\r\n\tcharset=\"koi8-r\"\r\nContent-Transfer-Encoding: 8BIT \r\n",
      "Content-Type: TEXT/HTML; charset=utf-8\r\nContent-Transfer-Encoding: binary\r\n",
      "Content-Transfer-Encoding: 7bit\r\nContent-Length: 12\r\nContent-ID: <a@b>\r\n",
      // Each of these is read another way, which must agree all the same.
      "Content-Type: text/plain; name=a.txt\r\n",
      "Content-Type: text/plain\r\nContent-Disposition: attachment\r\n",
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n",
      "Content-Type: text/plain (a comment)\r\n",
      "Content-Type: text/plain\r\nContent-Type: application/pdf\r\n",
      "Content-Type: application/octet-stream\r\n",
  };
  const std::string bodies[] = {body, body + "\r\n", body + "\r\n\r\n",
                                "",   "\r\n",        std::string("nul\0byte\rlone cr\n", 18)};
  for (const char* header : headers)
    for (const std::string& text : bodies) {
      const std::string message = "Subject: s\r\n" + std::string(header) + "\r\n" + text;
      SCOPED_TRACE(message);
      EXPECT_EQ(Reading(message), GMimeReading(message));
    }
}

TEST(VerbatimBody, CorpusMessagesReadAsGMimeReadsThem) {
  const fs::path corpus = QUENBY_CORPUS;
  if (!fs::exists(corpus / "eml")) GTEST_SKIP() << "no corpus at " << corpus;
  int read = 0;
  for (const char* folder : {"eml", "mbox", "cyrillic"})
    if (fs::exists(corpus / folder)) read += ReadFilesAsTheTree(corpus / folder, 4 * 1024 * 1024);
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace quenby
