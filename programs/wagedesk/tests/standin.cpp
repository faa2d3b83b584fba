// A program for the main window's tests, copied under each program name the window starts. It
// writes what it was handed to "<STANDIN_FOLDER>/<name>.<pid>.env" and ends. As
// "dataconvert.qor" it ends with STANDIN_CONVERT_EXIT and, with STANDIN_EXIT_TMP set, leaves
// "exit.tmp" in its working folder; as "clientwright.qor" it copies the files of
// STANDIN_CLIENT_FILES into the data folder it was handed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main() {
    const char* folder = std::getenv("STANDIN_FOLDER");
    if (!folder)
        return 2;
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string name = n > 0 ? fs::path(exe).filename().string() : "unknown";
    const std::string base = std::string(folder) + "/" + name + "." + std::to_string(getpid());
    {
        std::ofstream out(base + ".tmp");
        for (const char* key : {"QORLINENO", "QORPAYCL", "QORPAYPATH", "QORPAYALONE", "QORFOCUSMENU", "QORMENUHWND"}) {
            const char* value = std::getenv(key);
            out << key << "=" << (value ? value : "<unset>") << "\n";
        }
        out << "cwd=" << fs::current_path().string() << "\n";
        out << "end\n";
    }
    std::rename((base + ".tmp").c_str(), (base + ".env").c_str());
    if (name == "dataconvert.qor") {
        if (std::getenv("STANDIN_EXIT_TMP"))
            std::ofstream("exit.tmp") << "1\n";
        const char* code = std::getenv("STANDIN_CONVERT_EXIT");
        return code ? std::atoi(code) : 0;
    }
    if (name == "clientwright.qor") {
        const char* from = std::getenv("STANDIN_CLIENT_FILES");
        const char* to = std::getenv("QORPAYPATH");
        if (from && to) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(from, ec))
                fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
        }
    }
    return 0;
}
