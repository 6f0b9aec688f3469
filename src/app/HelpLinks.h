#pragma once
// Where the Help menu sends the user: the installed documentation (the web
// site's help page when none is installed), the web site, and a new mail
// to support whose subject names the program and its version.

#include <QUrl>
#include <string>
#include <vector>

namespace quenby {

// The installed documentation's places, in order.
std::vector<std::string> HelpDocumentCandidates();
// The first candidate that exists, else the web site's help page.
QUrl HelpPageUrl(const std::vector<std::string>& candidates = HelpDocumentCandidates());
QUrl WebSiteUrl();
// "mailto:" the support address, the subject percent-encoded.
QUrl SupportMailUrl(const QString& version);

}  // namespace quenby
