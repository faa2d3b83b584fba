// A module for the menu's tests: writes the environment it was handed to "<folder>/<pid>.env"
// (folder from RECORDER_FOLDER), then stays until "<folder>/<pid>.stop" appears (at most two
// minutes) and ends the way every module does, telling the menu through the session's exit hook.

#include "session.h"
#include "sessionwindow.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* folder = std::getenv("RECORDER_FOLDER");
    if (!folder)
        return 2;
    const std::string base = std::string(folder) + "/" + std::to_string(getpid());
    {
        std::ofstream out(base + ".tmp");
        for (const char* name : {"QORLINENO", "QORPAYCL", "QORPAYPATH", "QORPAYALONE", "QORFOCUSMENU", "QORSCR_TOP",
                                 "QORSCR_LEFT", "QORMENUHWND"}) {
            const char* value = std::getenv(name);
            out << name << "=" << (value ? value : "<unset>") << "\n";
        }
        char exe[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        out << "exe=" << (n > 0 ? exe : "") << "\n";
        out << "end\n";
    }
    std::rename((base + ".tmp").c_str(), (base + ".env").c_str());
    session_installWindowDressing();
    session_start("PAY", nullptr, 0);
    for (int i = 0; i < 1200 && access((base + ".stop").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
