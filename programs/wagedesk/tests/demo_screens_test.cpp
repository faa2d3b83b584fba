// The demo as a user starts it: scripts/demo into a folder of the test's own on the xvfb
// fixture's X server, its main window and the client creator's first page saved for a person to
// look at.

#include "process.h"
#include "screenshot.h"
#include "tempfolder.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The id of the first top-level window whose title begins with the text, 0 when none (yet).
unsigned long findWindow(const std::string& titleStart) {
    FILE* pipe = ::popen("xwininfo -root -tree 2>/dev/null", "r");
    if (!pipe)
        return 0;
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ::pclose(pipe);
    const std::regex line("(0x[0-9a-f]+) \"" + titleStart);
    std::smatch found;
    if (!std::regex_search(output, found, line))
        return 0;
    return std::stoul(found[1].str(), nullptr, 16);
}

unsigned long waitForWindow(const std::string& titleStart) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        if (unsigned long id = findWindow(titleStart))
            return id;
        QTest::qWait(200);
    }
    return 0;
}

std::string grab(unsigned long window, const std::string& name) {
    const char* dir = std::getenv("QOR_SCREENSHOT_DIR");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!dir || !screen)
        return std::string();
    fs::create_directories(dir);
    const QPixmap picture = screen->grabWindow(static_cast<WId>(window));
    const std::string path = std::string(dir) + "/" + name + ".png";
    return !picture.isNull() && picture.save(QString::fromStdString(path)) ? path : std::string();
}

// Ends a started program with everything it started, whatever the test's outcome.
struct Started {
    pid_t pid = -1;
    ~Started() {
        if (pid <= 0)
            return;
        ::kill(-pid, SIGTERM);
        int status = 0;
        proc_waitWithin(pid, 30000, &status);
    }
};

} // namespace

TEST(WagedeskDemo, TheDemoOpensTheMainWindowOnItsClients) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    const std::string source = std::getenv("QOR_SOURCE_DIR");
    const std::string demo = tmp.file("demo");
    SpawnOptions options;
    options.ownProcessGroup = true;
    Started script;
    script.pid = proc_spawn("/bin/bash", {"bash", source + "/scripts/demo", demo}, options).pid;
    ASSERT_GT(script.pid, 0);
    const unsigned long main = waitForWindow("QOR - Payroll - Client 01 - Maple Demo Manufacturing");
    EXPECT_NE(main, 0u);
    if (main) {
        QTest::qWait(500);
        EXPECT_FALSE(grab(main, "wagedesk-main").empty());
    }
    EXPECT_TRUE(fs::exists(demo + "/data/payname.01"));
    EXPECT_TRUE(fs::exists(demo + "/data/payname.02"));
    EXPECT_TRUE(fs::exists(demo + "/data/paytp.02"));
    EXPECT_TRUE(fs::is_directory(demo + "/printed"));

    // The client creator on the demo's data folder, as the main window starts it.
    setenv("QORPAYPATH", (demo + "/data/").c_str(), 1);
    setenv("QORPAYCL", "03", 1);
    setenv("QORLINENO", "0", 1);
    setenv("XDG_CONFIG_HOME", (demo + "/config").c_str(), 1);
    SpawnOptions own;
    own.ownProcessGroup = true;
    Started wright;
    wright.pid = proc_spawn(std::string(std::getenv("QOR_PROGRAM_DIR")) + "/clientwright.qor", {}, own).pid;
    ASSERT_GT(wright.pid, 0);
    const unsigned long page = waitForWindow("Create Company");
    EXPECT_NE(page, 0u);
    if (page) {
        QTest::qWait(500);
        EXPECT_FALSE(grab(page, "clientwright-first-page").empty());
    }
    for (const char* name : {"QORPAYPATH", "QORPAYCL", "QORLINENO"})
        unsetenv(name);
}
