#pragma once
// The application server stand-in (qor-appserver) as its own process on a free loopback port,
// with the clerk's account and the information account, for the search suites.

#include "hostconnection.h"
#include "process.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The application server stand-in as its own process on a free loopback port, with the clerk's
// account and the information account.
class StandInServer {
public:
    explicit StandInServer(TempFolder& folder) : folder_(folder) {}
    ~StandInServer() { stop(); }
    bool start(const std::string& extra) {
        std::string text = "port=0\nlog=" + folder_.file("server.log") + "\nidleseconds=10\n";
        text += "account.clerk=" + hash("clerk-pass") + "\naccount.info=" + hash("info") + "\n" + extra;
        folder_.write("server.conf", text);
        chmod(folder_.file("server.conf").c_str(), 0600);
        const std::string ready = folder_.file("ready");
        std::remove(ready.c_str());
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
        SpawnOptions options;
        options.environment = &environment;
        pid_ = proc_spawn(QOR_APPSERVER, {QOR_APPSERVER, "--settings", folder_.file("server.conf"), "--ready", ready},
                          options)
                   .pid;
        for (int i = 0; i < 2000 && pid_ > 0; ++i) {
            std::ifstream in(ready);
            int port = 0;
            if (in >> port) {
                g_session.server = "127.0.0.1";
                g_session.serverPort = port;
                port_ = port;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string log() const { return std::filesystem::exists(folder_.file("server.log")) ? folder_.read("server.log") : ""; }

public:
    // The stand-in's hash of a password, for an account line of its settings.
    static std::string hash(const std::string& password) {
        const std::string command = "printf '%s' '" + password + "' | " QOR_APPSERVER " --hash-password";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
private:
    TempFolder& folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

