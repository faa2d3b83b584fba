// Plays a modal child program, the report viewer and the PDF viewer for the tests.
// QORTEST_CHILD chooses what it does; QORTEST_RECORD names a file that receives its
// arguments and the hand-over variables it saw.
#include "childprogram.h"
#include "numtext.h"
#include "profiles.h"
#include "session.h"
#include "sessionwindow.h"

#include <QApplication>
#include <QDialog>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void record(int argc, char** argv) {
    const char* path = std::getenv("QORTEST_RECORD");
    if (!path)
        return;
    std::FILE* f = std::fopen(path, "a");
    if (!f)
        return;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "arg:%s\n", argv[i]);
    const char* names[] = {"QORPIPENAME",     "QORFOCUSMENU", "QORCE",  "QORLINENO",
                           "QORDOCKMENUHWND", "QORUSER",      "QORPASS"};
    for (const char* name : names) {
        const char* v = std::getenv(name);
        std::fprintf(f, "%s%s%s\n", name, v ? "=" : " unset", v ? v : "");
    }
    std::fclose(f);
}

// A developer start as the debugging environment would choose it.
void developerChoice(DebugEnvironmentRecord* r) {
    std::snprintf(r->controlFile, sizeof r->controlFile, "%s", std::getenv("QORTEST_CTL"));
    std::strcpy(r->user, "developer");
    std::strcpy(r->payClient, "01");
    std::strcpy(r->unixBasePath, "/u/qor");
}

void writeRaw(const std::string& bytes) {
    int fd = open(std::getenv("QORPIPENAME"), O_WRONLY | O_TRUNC);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t n = write(fd, bytes.data(), bytes.size());
        close(fd);
    }
}

} // namespace

int main(int argc, char** argv) {
    record(argc, argv);
    child_armModal();
    const char* modeEnv = std::getenv("QORTEST_CHILD");
    std::string mode = modeEnv ? modeEnv : "";
    if (mode.rfind("reply:", 0) == 0) {
        child_setReply(mode.substr(6));
    } else if (mode.rfind("wait:", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(mode.c_str() + 5)));
        child_setReply("waited");
    } else if (mode == "silent") {
        return 0;
    } else if (mode == "crash") {
        writeRaw("\x05\x00");
        std::abort();
    } else if (mode == "oversized") {
        std::string bytes("\x70\x11\x01\x00", 4); // 70000
        bytes.append(70000, 'x');
        writeRaw(bytes);
        return 0;
    } else if (mode == "record") {
        return 0;
    } else if (mode == "session") {
        // A module program's start: the window steps on a real window, the exit hook at the end.
        QApplication app(argc, argv);
        num_useCNumericLocale();
        session_installWindowDressing();
        session_setDebugEnvHook(developerChoice);
        QDialog window;
        session_start(std::getenv("QORTEST_MODULE"), &window, std::atoi(std::getenv("QORTEST_FLAGS")));
        return 0;
    }
    child_writeReply();
    return 0;
}
