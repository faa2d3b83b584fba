/*
 * Asks the update server for its version file and turns the answer into a status text and the
 * updateAvailable flag. It touches no window itself: text, boxes and waiting go through the hooks,
 * so the same steps run on a worker or on the window's thread. Steps that fail return false before
 * the flag is changed.
 */
#include "deskupdate.h"

#include "deskstate.h"
#include "httpdownload.h"
#include "updateanswer.h"

#include <QSettings>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

std::string desk_updateServer() {
    QSettings settings("TessalyData", "Payroll");
    return settings.value("UpdateServer").toString().toStdString();
}

std::string desk_versionUrl(const std::string& server) {
    std::string url = server;
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url + "payrollVersion.chk";
}

bool check_for_updates(const std::string& dataFolder, const std::string& client, const DeskUpdateHooks& hooks) {
    auto status = [&](const std::string& text) {
        if (hooks.setStatus)
            hooks.setStatus(text);
    };
    auto pause = [&](int seconds) {
        if (hooks.pause)
            hooks.pause(seconds);
    };
    std::ifstream choice(dataFolder + "payprov." + client);
    std::string province;
    if (!choice || !std::getline(choice, province))
        return false;
    // Trailing blanks and the '\r' of a CR LF line go, so "ON \r" is compared as "ON".
    while (!province.empty() && (province.back() == '\r' || province.back() == ' '))
        province.pop_back();
    status("Checking for program Updates...");
    const std::string target = dataFolder + "updates.chk";
    // Opened only to learn whether the file can be written, then closed for the download, which
    // opens it by name. Without O_TRUNC the old content survives this test.
    const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (hooks.message)
            hooks.message("* Could not write to update file *");
        pause(1);
        return false;
    }
    ::close(fd);
    const std::string server = desk_updateServer();
    // An empty server ends the test before a URL is built from it; of the download's results only
    // 1 counts as success.
    if (server.empty() || http_downloadToFile(desk_versionUrl(server), target, "", "") != 1) {
        if (hooks.message)
            hooks.message("error");
        status("");
        pause(3);
        status("");
        return false;
    }
    const UpdateAnswer answer = update_readAnswer(target);
    DeskState& state = desk_state();
    // Cleared after a successful download, so a failed check keeps the result of the one before.
    state.updateAvailable = false;
    const bool concerns = update_concerns(answer, province);
    status("");
    if (concerns) {
        state.updateAvailable = true;
        status("Payroll version out of date, Click here to Update");
    }
    return true;
}
