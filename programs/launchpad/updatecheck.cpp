/*
 * Asks an update server whether a newer payroll version or newer tax tables exist and reports the
 * result through caller-supplied hooks. CUpdateCheck::start builds the request address and
 * downloads the answer to "updates.chk" in the data folder; answered then reads that file, sets
 * the update flag and may offer the web site. Success and failure both finish in end, which emits
 * finished. The folder is joined to file names directly, so it must already end with a separator.
 */
#include "numtext.h"
#include "updatecheck.h"

#include "clientlist.h"
#include "httpdownload.h"
#include "msgseam.h"
#include "text.h"

#include <QDesktopServices>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/utsname.h>

namespace {

std::string percentEncoded(const std::string& value) {
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

// Strips trailing blanks, CR and LF only, so "ON \r" gives "ON" while leading blanks stay.
std::string trimmedLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

std::string update_buildUrl(const std::string& server, const std::string& date, const std::string& system,
                            int width, int height) {
    std::string url = server;
    if (!url.empty() && url.back() != '/')
        url += '/';
    url += "payrollVersion.php?date=" + percentEncoded(date) + "&curversion=" + percentEncoded(kProgramVersion) +
           "&windows=" + percentEncoded(system) + "&resolution=" + std::to_string(width) + "x" +
           std::to_string(height);
    // The encoded values already carry blanks as %20, so this step changes only blanks that came
    // with the server address.
    for (char& c : url)
        if (c == ' ')
            c = '+';
    return url;
}

std::string update_systemText() {
    struct utsname names {};
    if (::uname(&names) != 0)
        return "Unknown";
    long major = 0, minor = 0;
    // One number is enough, because minor starts at 0: release "6.8.0-45" on Linux gives
    // "6:8:Linux", and a bare "6" gives "6:0:Linux".
    if (std::sscanf(names.release, "%ld.%ld", &major, &minor) < 1)
        return "Unknown";
    char text[160];
    std::snprintf(text, sizeof text, "%ld:%ld:%s", major, minor, names.sysname);
    return text;
}

std::string update_provinceText(const std::string& folder, const std::string& firstClient) {
    if (firstClient.empty())
        return "XX";
    std::ifstream in(folder + "payprov." + firstClient);
    std::string line;
    // An unopened file and an empty one both give "XX"; a first line that is present but blank
    // gives an empty text instead.
    if (!in || !std::getline(in, line))
        return "XX";
    return trimmedLine(line);
}

std::string update_serverSetting() {
    QSettings settings("TessalyData", "Payroll");
    return settings.value("UpdateServer").toString().toStdString();
}

std::string update_webSiteSetting() {
    QSettings settings("TessalyData", "Payroll");
    return settings.value("WebSite").toString().toStdString();
}

void update_openWebSite() {
    const std::string site = update_webSiteSetting();
    if (!site.empty())
        QDesktopServices::openUrl(QUrl(QString::fromStdString(site)));
}

CUpdateCheck::CUpdateCheck(std::string server, std::string dataFolder, std::string province, Hooks hooks,
                           QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_folder(std::move(dataFolder)),
      m_province(std::move(province)), m_hooks(std::move(hooks)) {}

void CUpdateCheck::start(const std::string& date, int width, int height) {
    auto pane = [this](const std::string& text, bool icon = false) {
        if (m_hooks.setPane)
            m_hooks.setPane(text, icon);
    };
    pane("Checking for program Updates...");
    // The download is a child of this object, and the connection has this object as its context,
    // so neither outlives the check.
    auto* download = new CHttpDownload(this);
    connect(download, &CHttpDownload::finished, this,
            [this, download](bool ok) { answered(ok, download->errorText()); });
    download->start(update_buildUrl(m_server, date, update_systemText(), width, height), m_folder + "updates.chk");
}

void CUpdateCheck::answered(bool ok, const std::string& error) {
    auto pane = [this](const std::string& text, bool icon = false) {
        if (m_hooks.setPane)
            m_hooks.setPane(text, icon);
    };
    if (!ok) {
        msg_box("error");
        pane(error);
        // The error stays in the pane for three seconds, and finished is held back until it is
        // cleared. With this object as context, the timer's call is dropped if the check is
        // destroyed first.
        QTimer::singleShot(3000, this, [this, pane] {
            pane("");
            end();
        });
        return;
    }
    const UpdateAnswer answer = update_readAnswer(m_folder + "updates.chk");
    m_flag = update_concerns(answer, m_province);
    pane("");
    if (m_flag) {
        pane("Payroll version out of date, Click here to Update", true);
    } else {
        pane("Data Path: " + m_folder);
    }
    // New tables are offered whatever the program version says.
    if (answer.hasPayYear && answer.payYear != kProgramTaxYear) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "New Tax Tables available\n\nCurrent tax tables are only valid for %s, Tables for %s "
                      "have been released\n\nUpgrade now ?",
                      kProgramTaxYear, answer.payYear.c_str());
        if (msg_box(text, "", MsgYesNo) == AnswerYes && m_hooks.openWebSite)
            m_hooks.openWebSite();
    }
    end();
}

void CUpdateCheck::end() {
    // The flag is set before the signal, so a slot that asks isFinished() already gets true.
    m_done = true;
    emit finished();
}
