/*
 * Produces the Help menu's targets. It lists the places where the README may be installed, then
 * picks the first of them that exists as a local file link, or the site's help page when none
 * does. It also gives the site's home and a mailto link to support. The site and the support
 * address are fixed constants here.
 */
#include "app/HelpLinks.h"

#include <filesystem>

#include "settings/ShippedFiles.h"

namespace quenby {

namespace {

constexpr char kWebSite[] = "https://quenby.tolvane.invalid/";
constexpr char kSupportAddress[] = "quenby-support@tolvane.invalid";

}  // namespace

// The first candidate is the program folder with two parent_path steps applied, and it is skipped
// when the folder is empty. The two macro paths always follow.
std::vector<std::string> HelpDocumentCandidates() {
  std::vector<std::string> candidates;
  // Installed: bin/ and share/doc/quenby-mailer/ under one prefix.
  if (const std::string folder = ProgramFolder(); !folder.empty())
    candidates.push_back((std::filesystem::path(folder).parent_path().parent_path() /
                          "share/doc/quenby-mailer" / "README.md")
                             .string());
  candidates.push_back(QUENBY_INSTALL_DOC_DIR "/README.md");
  candidates.push_back(QUENBY_SOURCE_DIR_README);
  return candidates;
}

QUrl HelpPageUrl(const std::vector<std::string>& candidates) {
  // With an error code, is_regular_file reports failures instead of throwing, so an unreadable
  // candidate counts as missing and the next one is tried.
  std::error_code ec;
  for (const std::string& candidate : candidates)
    if (std::filesystem::is_regular_file(candidate, ec))
      return QUrl::fromLocalFile(QString::fromStdString(candidate));
  return QUrl(QString::fromLatin1(kWebSite) + QStringLiteral("help/"));
}

QUrl WebSiteUrl() {
  return QUrl(QString::fromLatin1(kWebSite));
}

QUrl SupportMailUrl(const QString& version) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromLatin1(kSupportAddress));
  // Encoded in full (blanks too): mail programs split a raw "&" or "#".
  const QByteArray subject =
      QUrl::toPercentEncoding(QStringLiteral("Quenby Mailer %1").arg(version));
  // StrictMode keeps the already-encoded subject as it is: version "2.1 beta" gives
  // subject=Quenby%20Mailer%202.1%20beta.
  url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(subject), QUrl::StrictMode);
  return url;
}

}  // namespace quenby
