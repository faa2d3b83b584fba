// One QApplication for the screenshot suite, on the xvfb fixture's X server; without one it
// runs offscreen and the screenshot tests skip.
#include "screenshot.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class XcbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string display = testXvfbDisplay();
        if (display.empty())
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        else
            setenv("DISPLAY", display.c_str(), 1);
        static int argc = 1;
        static char name[] = "payreverse_screens";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const xcbEnvironment =
    ::testing::AddGlobalTestEnvironment(new XcbEnvironment);

} // namespace
