/*
 * Builds message texts and writes a four-message sample store for the search tests.
 */
#include "SearchFixture.h"

namespace quenby::test {

// Headers are joined with CRLF. A blank line separates them from the body, which ends with one
// more CRLF. The charset lands in the Content-Type line, and the body is not converted.
std::string MessageText(const std::string& from, const std::string& to, const std::string& subject,
                        const std::string& date, const std::string& body,
                        const std::string& charset) {
  return "From: " + from + "\r\nTo: " + to + "\r\nSubject: " + subject + "\r\nDate: " + date +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=" + charset + "\r\n\r\n" +
         body + "\r\n";
}

// Names are appended straight to folder, so folder must already end with a separator.
void WriteSmallStore(const std::string& folder) {
  WriteAll(folder + "a.eml",
           MessageText("Alice Smith <alice@example.com>", "Bob <bob@example.org>",
                       "Quarterly report", "Mon, 10 Mar 2003 12:00:00 +0000",
                       "The order number is A-123.\r\nPlease review the quarterly figures."));
  // Built by hand as multipart: a text part, then a base64 attachment part whose file name is
  // given only in Content-Disposition.
  WriteAll(folder + "b.eml",
           "From: Carol <carol@example.net>\r\nTo: alice@example.com\r\nSubject: Lunch plans\r\n"
           "Date: Tue, 01 Jul 2004 12:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"xx\"\r\n\r\n"
           "--xx\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
           "Shall we meet for lunch at noon? The report can wait.\r\n"
           "--xx\r\nContent-Type: application/pdf\r\n"
           "Content-Disposition: attachment; filename=\"menu.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--xx--\r\n");
  // Has no plain-text part at all: its words sit inside HTML markup and an entity.
  WriteAll(
      folder + "h.eml",
      "From: news@example.com\r\nSubject: Newsletter\r\nDate: Fri, 01 Jan 2010 08:00:00 +0000\r\n"
      "Content-Type: text/html; charset=us-ascii\r\n\r\n"
      "<html><body><p>Meeting at the <b>harbour</b>&nbsp;office</p></body></html>\r\n");
  // "Отчёт о продажах" and "Привет, это отчёт о продажах за месяц." in KOI8-R.
  WriteAll(folder + "c.eml",
           MessageText("Ivan <ivan@example.ru>", "Bob <bob@example.org>",
                       "=?koi8-r?B?79Teo9QgzyDQ0s/EwdbByA==?=", "Sat, 05 Jan 2002 12:00:00 +0000",
                       "\xf0\xd2\xc9\xd7\xc5\xd4, \xdc\xd4\xcf \xcf\xd4\xde\xa3\xd4 \xcf "
                       "\xd0\xd2\xcf\xc4\xc1\xd6\xc1\xc8 \xda\xc1 \xcd\xc5\xd3\xd1\xc3.",
                       "koi8-r"));
}

}  // namespace quenby::test
