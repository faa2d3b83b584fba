/*
 * Builds web and mail links from the installation's settings and passes them to the desktop. A
 * missing address becomes an empty QUrl, and desk_openUrl refuses that, so callers need no test of
 * their own. The opener is one static function that a test can replace.
 */
#include "desklinks.h"

#include "updateanswer.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrlQuery>

namespace {

std::string setting(const char* key) {
    // The settings are read at each call, so a changed address counts at its next use. Trimming
    // makes a value of blanks the same as an unset one.
    QSettings settings("TessalyData", "Payroll");
    return settings.value(key).toString().trimmed().toStdString();
}

UrlOpener& opener() {
    static UrlOpener current;
    return current;
}

} // namespace

std::string desk_webSite() {
    return setting("WebSite");
}

std::string desk_supportMail() {
    return setting("SupportMail");
}

std::string desk_pdfReaderPage() {
    return setting("PdfReaderPage");
}

QUrl desk_mailUrl(const std::string& address, const std::string& subject, const std::string& body) {
    if (address.empty())
        return QUrl();
    QUrl url;
    url.setScheme("mailto");
    url.setPath(QString::fromStdString(address));
    QUrlQuery query;
    // Values go in encoded, so that '&', '=', '%' and line feeds of the text stay text.
    query.addQueryItem("subject", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(subject))));
    // For example "A&B" goes in as "A%26B"; a bare '&' would end the body and begin another query
    // item.
    query.addQueryItem("Body", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(body))));
    url.setQuery(query);
    return url;
}

QUrl desk_supportMailUrl(const std::string& question) {
    return desk_mailUrl(desk_supportMail(), std::string("Payroll Support (Version ") + kProgramVersion + ")",
                        "Support Question:\r\r" + question);
}

QUrl desk_aboutMailUrl() {
    return desk_mailUrl(desk_supportMail(), std::string("Payroll (Version ") + kProgramVersion + ")",
                        "<Type message here>");
}

QUrl desk_webUrl(const std::string& page) {
    std::string site = desk_webSite();
    if (site.empty())
        return QUrl();
    if (!page.empty()) {
        // "site" and "site/" both give "site/purchaseSupport.php"; without a page the address
        // stays as it was set.
        if (site.back() != '/')
            site += '/';
        site += page;
    }
    return QUrl(QString::fromStdString(site));
}

UrlOpener desk_setUrlOpener(UrlOpener next) {
    UrlOpener previous = opener();
    opener() = std::move(next);
    return previous;
}

bool desk_openUrl(const QUrl& url) {
    // Tested before the opener, so a test's opener is not called for a link that has no address.
    if (url.isEmpty() || !url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}
