#pragma once
// The start-up question to the maker's update server: the version request, the reading of its
// answer "updates.chk" in the data folder, and whether a newer version concerns this
// installation's province. An installation without the setting "UpdateServer" asks nothing.

#include "updateanswer.h"

#include <QObject>

#include <functional>
#include <string>


// The values percent-encoded; any blank left becomes '+'.
std::string update_buildUrl(const std::string& server, const std::string& date, const std::string& system,
                            int width, int height);
// "major:minor:name" of the running system (from uname), "Unknown" when it cannot be read.
std::string update_systemText();

// Line 1 of the first listed client's payprov., "XX" without clients or that file.
std::string update_provinceText(const std::string& folder, const std::string& firstClient);

// The update server's address and the maker's web site, settings of the installation.
std::string update_serverSetting();
std::string update_webSiteSetting();
// The default browser at the address (nothing for an empty one).
void update_openWebSite();

// The check itself, run once while the client-select window is up. It tells its progress
// through the pane hook and ends with finished().
class CUpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const std::string& text, bool warningIcon)> setPane;
        std::function<void()> openWebSite;
    };
    CUpdateCheck(std::string server, std::string dataFolder, std::string province, Hooks hooks,
                 QObject* parent = nullptr);
    void start(const std::string& date, int width, int height);
    bool updateAvailable() const { return m_flag; }
    bool isFinished() const { return m_done; }

signals:
    void finished();

private:
    void answered(bool ok, const std::string& error);
    void end();

    std::string m_server;
    std::string m_folder;
    std::string m_province;
    Hooks m_hooks;
    bool m_flag = false;
    bool m_done = false;
};
