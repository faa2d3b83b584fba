// One QApplication for a whole test suite. A screenshot suite (QT_QPA_PLATFORM=xcb, the xvfb
// fixture) is put on the fixture's X server, or offscreen when there is none, where its
// screenshot tests skip; every other suite runs as its environment says (offscreen).
#include "screenshot.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "xcb") == 0) {
            const std::string display = testXvfbDisplay();
            if (display.empty())
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
            else
                setenv("DISPLAY", display.c_str(), 1);
        }
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
