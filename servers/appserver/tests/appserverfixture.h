#pragma once
// The server started as its own process on a free loopback port, spoken to by the programs'
// own server connection: the fixture of the server's suites.
#include "appsettings.h"
#include "hostconnection.h"
#include "process.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct Account {
    const char* user;
    const char* password;
};
inline const Account kAccounts[] = {{"clerk", "clerk-pass"},
                                    {"convert", "convert-pass"},
                                    {"info", "info"},
                                    {"reports", "reports-pass"},
                                    {"qorcopy", "copy-pass"}};

// Records its arguments and the message it is given, as the mail transfer agent would take it.
inline const char* const kFakeSendmail = "#!/bin/sh\n"
                                         "echo \"$@\" > \"$(dirname \"$0\")/sendmail.args\"\n"
                                         "cat > \"$(dirname \"$0\")/sendmail.message\"\n";

class AppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.path() / "print");
        fs::create_directories(folder.path() / "scripts");
        fs::create_directories(folder.path() / "backup");
        fs::create_directories(folder.path() / "pay");
        fs::create_directories(folder.path() / "bin");
        folder.write("bin/sendmail", kFakeSendmail);
        fs::permissions(folder.file("bin/sendmail"), fs::perms::owner_all);
        HostSettings host;
        host.timeoutSeconds = 10;
        host.convertPassword = "convert-pass";
        host_setSettings(host);
    }

    void TearDown() override {
        stop();
        host_setSettings(HostSettings{});
    }

    std::string settingsText(const std::string& extra) const {
        std::string text = "port=0\n";
        text += "printfolder=" + folder.file("print") + "\n";
        text += "imagefolder=" + folder.file("print") + "\n";
        text += "scriptfolder=" + folder.file("scripts") + "\n";
        text += "backupfolder=" + folder.file("backup") + "\n";
        text += "folder.pay=" + folder.file("pay") + "\n";
        text += "sendmail=" + folder.file("bin/sendmail") + "\n";
        text += "mailfrom=payroll@example.com\n";
        text += "copyaccount=qorcopy\n";
        text += "log=" + folder.file("server.log") + "\n";
        text += "idleseconds=5\n";
        for (const Account& a : kAccounts)
            text += std::string("account.") + a.user + "=" + appserver_hashPassword(a.password, iterations) +
                    "\n";
        return text + extra;
    }

    // Starts the server; false when it did not report its port within 20 seconds.
    bool start(const std::string& extra = "", std::vector<std::string> environment = {}) {
        std::string settings = folder.file("server.conf");
        folder.write("server.conf", settingsText(extra));
        chmod(settings.c_str(), 0600);
        std::string ready = folder.file("ready");
        std::remove(ready.c_str());
        environment.push_back("PATH=/usr/bin:/bin");
        SpawnOptions options;
        options.environment = &environment;
        pid =
            proc_spawn(QOR_APPSERVER, {QOR_APPSERVER, "--settings", settings, "--ready", ready}, options).pid;
        for (int i = 0; i < 2000 && pid > 0; ++i) {
            std::ifstream in(ready);
            if (in >> port) {
                g_session.server = "127.0.0.1";
                g_session.serverPort = port;
                return true;
            }
            if (proc_hasEnded(pid, &status)) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // SIGTERM; the exit status, -1 when it had to be killed. usage receives what the
    // server used (its peak memory in ru_maxrss).
    int stop() {
        if (pid <= 0)
            return status;
        kill(pid, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (wait4(pid, &status, WNOHANG, &usage) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        pid = -1;
        return -1;
    }

    int openDescriptors() const {
        int n = 0;
        std::error_code ec;
        for ([[maybe_unused]] const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            ++n;
        return n;
    }

    // The server closes a conversation just after its "bye": its descriptors settle then.
    // Under load that can take a while; the bound still lets a real leak fail. With a target,
    // waits until the count is no more than it; without, until it holds still.
    int settledDescriptors(int target) const {
        int n = openDescriptors();
        int steady = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int again = openDescriptors();
            steady = again == n ? steady + 1 : 0;
            n = again;
            if (target > 0 ? (n <= target && steady >= 4) : steady >= 10)
                break;
        }
        return n;
    }

    std::string log() const { return fs::exists(folder.file("server.log")) ? folder.read("server.log") : ""; }

    TempFolder folder;
    pid_t pid = -1;
    int status = 0;
    int port = 0;
    int iterations = 1000; // of the accounts' hashes
    rusage usage{};
};

// One step of a conversation: read with a limit (0: a line), expect the text, send a line.
struct Step {
    int limit;
    const char* expected;
    const char* send; // null: nothing
};

inline void speak(CHostConnection& host, const std::vector<Step>& steps, const char* name) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        char line[CHostConnection::kLineSize];
        const Step& s = steps[i];
        ASSERT_GT(host.ReadLine(line, s.limit), 0) << name << " step " << i;
        EXPECT_STREQ(line, s.expected) << name << " step " << i;
        if (s.send)
            host.SendText(std::string(s.send) + "\n");
    }
}
