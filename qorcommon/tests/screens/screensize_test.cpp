// The screen size helpers on three offscreen monitors side by side: 1280 x 1024, 1600 x 1200
// at x 1280, and 1024 x 768 at x 2880.
#include "qorcommon.h"
#include "resolutiontestdlg.h"

#include "combobox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRect kOne(0, 0, 1280, 1024);
const QRect kTwo(1280, 0, 1600, 1200);
const QRect kThree(2880, 0, 1024, 768);

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The rectangles above are fixed numbers, so with another set of monitors the tests would
        // fail for no clear reason.
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the suite runs on three offscreen monitors";
        window.setGeometry(100, 100, 400, 300);
        window.show();
    }
    QWidget window;
};

} // namespace

TEST(ScreenSize, ExactSizeIsClippedToTheWorkAreaAndCentredInIt) {
    struct Case {
        const char* name;
        QRect area, current;
        int width, height, flags;
        QRect placed;
    };
    // Centring halves what is left over: (1280 - 900) / 2 = 190 and (1024 - 800) / 2 = 112. On the
    // second monitor its own left edge is added, 1280 + 350 = 1630. With the size kept, the
    // current 100 x 50 is centred, not the size asked for: 590 and 487.
    const Case cases[] = {
        {"900 x 800 on 1280 x 1024", kOne, {5, 5, 10, 10}, 900, 800, 0, {190, 112, 900, 800}},
        {"the callers' flags centre too", kOne, {5, 5, 10, 10}, 900, 800, 28, {190, 112, 900, 800}},
        {"1600 x 1200 takes the whole area", kOne, {5, 5, 10, 10}, 1600, 1200, 0, kOne},
        {"-1 takes the whole area", kOne, {5, 5, 10, 10}, -1, 700, 0, {0, 162, 1280, 700}},
        {"exactly the width fills it", kOne, {5, 5, 10, 10}, 1280, 700, 0, {0, 162, 1280, 700}},
        {"second monitor", kTwo, {1400, 40, 10, 10}, 900, 800, 28, {1630, 200, 900, 800}},
        {"no move keeps the place", kOne, {5, 6, 10, 10}, 900, 800, QOR_SWP_NOMOVE, {5, 6, 900, 800}},
        {"no size keeps the size", kOne, {5, 6, 100, 50}, 900, 800, QOR_SWP_NOSIZE, {590, 487, 100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolution_exactRect(c.area, c.current, c.width, c.height, c.flags), c.placed) << c.name;
}

TEST(ScreenSize, MonitorNearestTheWindowAndTheMaximizeThreshold) {
    const std::vector<QRect> monitors = {kOne, kTwo};
    struct Place {
        const char* name;
        QRect window;
        int monitor;
    };
    // The window at x 1270 has 10 of its 25 pixels on the first monitor and 15 on the second. The
    // one at x 3500 lies past the second monitor's right edge at 2880 and touches neither.
    const Place places[] = {
        {"inside the first", {100, 100, 400, 300}, 0},
        {"mostly on the second", {1200, 100, 600, 300}, 1},
        {"overlapping by less than the margin counts for nothing", {1270, 100, 25, 300}, 1},
        {"beyond every monitor, the closest", {3500, 100, 200, 200}, 1},
        {"no window rectangle, the primary", {}, 0},
    };
    for (const Place& p : places)
        EXPECT_EQ(resolution_monitorFor(monitors, p.window), p.monitor) << p.name;

    // The index is either a place in the list of sizes or, like 1300, a width itself. The window
    // is maximized when that width is not below the area's: index 1 means 1024, which fills an
    // area of 1024 but not one of 1280.
    struct Threshold {
        int areaWidth, index;
        bool maximized;
    };
    const Threshold thresholds[] = {{1024, 1, true}, {1280, 1, false}, {1280, 1300, true}, {1920, 6, true},
                                    {1280, 7, false}};
    for (const Threshold& t : thresholds)
        EXPECT_EQ(resolution_maximizes(t.areaWidth, t.index), t.maximized) << t.areaWidth << " " << t.index;
}

TEST_F(ProgramWindow, ExactSizeAppliedOnEachMonitor) {
    QorRect area;
    EXPECT_EQ(qor_getResolution(&area, nullptr), &area);
    // QorRect's right and bottom lie one past the last pixel, while QRect's corners are inclusive,
    // hence the 1 taken off.
    EXPECT_EQ(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)), kOne);

    EXPECT_EQ(qor_setResolutionExact(&window, 900, 800, 28), 1);
    EXPECT_EQ(window.geometry(), QRect(190, 112, 900, 800));
    qor_setResolutionExact(&window, 1600, 1200, 28);
    EXPECT_EQ(window.geometry(), kOne);

    // From here the window is on the second monitor, and both calls must follow it there: the area
    // runs from 1280 to 2880.
    window.setGeometry(1400, 40, 400, 300);
    qor_getResolution(&area, &window);
    EXPECT_EQ(area.left, 1280);
    EXPECT_EQ(area.right, 2880);
    qor_setResolutionExact(&window, 900, 800, 28);
    EXPECT_EQ(window.geometry(), QRect(1630, 200, 900, 800));
}

TEST_F(ProgramWindow, StandardSizesLessTheirCaption) {
    qor_setResolution(&window, 3, 0);
    // The height is what remains after 35 is taken off for the caption, as index 0, listed as 800
    // x 600, ends at 565 below. The place is centred and rounded down: (1280 - 1152) / 2 = 64 and
    // (1024 - 733) / 2 = 145.
    EXPECT_EQ(window.size(), QSize(1152, 733));
    EXPECT_EQ(window.pos(), QPoint(64, 145));
    // Indexes outside the list of seven fall back to the size of index 3.
    for (int index : {7, -1}) {
        qor_setResolution(&window, index, 0);
        EXPECT_EQ(window.size(), QSize(1152, 733)) << index;
    }
    qor_smartResolution(&window, 0, 99, 0);
    EXPECT_EQ(window.size(), QSize(800, 565));
}

TEST_F(ProgramWindow, SmartMaximizeByTheMonitorsWidth) {
    qor_smartMaximize(&window, 1);
    EXPECT_FALSE(window.isMaximized()) << "1024 is below 1280";
    qor_smartMaximize(&window, 1300);
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    // Moves the window to the third monitor, 1024 wide, where the index that did nothing on the
    // first one now maximizes.
    window.setGeometry(2900, 50, 400, 300);
    qor_smartMaximize(&window, 1);
    EXPECT_TRUE(window.isMaximized()) << "1024 is not below 1024";
    window.showNormal();
}

TEST_F(ProgramWindow, TestWindowListsTheSizesAndSizesTheProgramWindow) {
    // Leaves 5 as the index last used, which the test window must show when it opens.
    qor_setResolution(&window, 5, 0);
    qorTest_resolution(&window);
    auto* test = window.findChild<CResolutionTestDlg*>();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->windowTitle(), "QOR Resolution Test");
    CQOR_ComboBox* list = test->list();
    ASSERT_EQ(list->count(), 7);
    EXPECT_EQ(list->GetValueInt(), 5) << "the index last used";
    EXPECT_STREQ(list->GetSelectedText(), "16:9 - 1440 X 900");
    list->SetValueInt(0);
    EXPECT_STREQ(list->GetSelectedText(), "4:3 - 800 X 600");
    // Setting the value merely selects an entry. The signal, sent as for a user's choice, is what
    // resizes the program window, to the same place and size as qor_setResolution() with index 3.
    emit list->activated(3);
    EXPECT_EQ(window.size(), QSize(1152, 733));
    EXPECT_EQ(window.pos(), QPoint(64, 145));
    delete test;
}
