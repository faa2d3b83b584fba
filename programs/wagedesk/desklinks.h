#pragma once
// The maker's addresses the main window opens: its web site, its support mailbox, its
// support-purchase page and the PDF reader's download page, settings of the installation
// ("WebSite", "SupportMail", "PdfReaderPage"); an empty one disables what uses it. Links are
// opened by the desktop, never through a shell line.

#include <QUrl>

#include <functional>
#include <string>

std::string desk_webSite();
std::string desk_supportMail();
std::string desk_pdfReaderPage();

// A mail link to the address with the subject and body, every value fully percent-encoded.
QUrl desk_mailUrl(const std::string& address, const std::string& subject, const std::string& body);
// The Support dialog's mail: "Payroll Support (Version %s)" and "Support Question:\r\r" with
// the question; an empty URL when no support address is set.
QUrl desk_supportMailUrl(const std::string& question);
// The About box's mail: "Payroll (Version %s)" and "<Type message here>".
QUrl desk_aboutMailUrl();
// The web site, or a page on it ("purchaseSupport.php"); empty when no site is set.
QUrl desk_webUrl(const std::string& page = "");

// Opens the link in the desktop's browser or mail program (tests record it instead).
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener desk_setUrlOpener(UrlOpener opener);
bool desk_openUrl(const QUrl& url);
