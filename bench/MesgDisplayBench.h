#pragma once
// Messages for the display benchmarks: a typical 5 KB message and a 5 MB
// plain body where every third line is a quote line and empty lines come
// in runs.

#include <string>

namespace quenby::bench {

inline std::string BenchMessage(std::size_t bodyBytes) {
  std::string text =
      "From: Ann Example <ann@example.com>\r\nTo: Bob <bob@example.com>\r\n"
      "Subject: Re: the quarterly numbers\r\nDate: Sun, 05 Jan 2003 09:03:07 +0000\r\n"
      "Content-Type: text/plain; charset=windows-1251\r\n"
      "Content-Transfer-Encoding: 8bit\r\n\r\n";
  const std::size_t start = text.size();
  for (std::size_t line = 0; text.size() - start < bodyBytes; ++line) {
    if (line % 3 == 0) text += "> ";
    text += "Some words of the message body, line number " + std::to_string(line) + "\r\n";
    if (line % 10 == 9) text += "\r\n\r\n";
  }
  return text;
}

}  // namespace quenby::bench
