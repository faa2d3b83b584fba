/*
 * Checks the arithmetic behind window layouts, file filters and a stopwatch without opening a
 * window. The first three tests run tables of inputs against expected results. The stopwatch test
 * sleeps for real and compares with a steady clock, since its readings vary from run to run.
 */
#include "buttonrow.h"
#include "filefilter.h"
#include "statusbarparts.h"
#include "stopwatch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ButtonRow, CentredWithAGapAfterEveryButton) {
    struct Case {
        int left, right, width, count;
        std::vector<int> lefts;
    };
    // A single button is centred on its own width: (400 - 80) / 2 = 160. In a longer row each
    // button takes 84, its width and a gap of 4, so three start at (400 - 252) / 2 = 74.
    const Case cases[] = {
        {0, 400, 80, 3, {74, 158, 242}},
        {0, 400, 80, 1, {160}},
        {10, 410, 80, 2, {126, 210}},
        {0, 400, 80, 0, {}},
        {0, 400, 80, -2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buttonrow_lefts(c.left, c.right, c.width, c.count), c.lefts) << c.count << " buttons";
    EXPECT_EQ(buttonrow_lefts(0, 4000, 10, 30).size(), 21u) << "at most 21 buttons";
    EXPECT_EQ(buttonrow_top(300, 25), 267);
}

TEST(StatusBarParts, ThreeLayouts) {
    struct Case {
        const char* name;
        bool helpPane, payAlone;
        std::array<int, 5> edges;
    };
    // A part that is not shown keeps its place in the array but has no width: the first one
    // without help (0 to 0), the second for payroll alone (50 to 50).
    const Case cases[] = {
        {"with help", true, false, {50, 105, 570, 700, 800}},
        {"without help", false, false, {0, 55, 570, 700, 800}},
        {"payroll alone", true, true, {50, 50, 570, 650, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusbar_partEdges(0, 800, c.helpPane, c.payAlone), c.edges) << c.name;
}

TEST(FileFilter, PairsOfDescriptionAndPattern) {
    struct Case {
        const char* filter;
        const char* extension;
        std::vector<FileFilter> filters;
    };
    const Case cases[] = {
        {"", "txt", {{"txt Files (*.txt)", "*.txt"}}},
        {"Text (*.txt)|*.txt|All Files (*.*)|*.*||",
         "txt",
         {{"Text (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}}},
        {"Banks|*.cpa;*.ret||", "cpa", {{"Banks", "*.cpa;*.ret"}}},
        {"No pattern||", "x", {}},
    };
    for (const auto& c : cases) {
        auto got = file_parseFilter(c.filter, c.extension);
        // Stops here on a size mismatch, since the loop below indexes both lists by the size of
        // one.
        ASSERT_EQ(got.size(), c.filters.size()) << c.filter;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].description, c.filters[i].description) << c.filter;
            EXPECT_EQ(got[i].pattern, c.filters[i].pattern) << c.filter;
        }
    }
}

TEST(Stopwatch, MillisecondsSinceTheLastCall) {
    using Clock = std::chrono::steady_clock;
    // Bounded by what the test itself measured around the calls, so a busy machine cannot fail it.
    auto msSince = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    // Taken before the stopwatch restarts, so the interval measured here contains the one it
    // reports.
    Clock::time_point started = Clock::now();
    timer_msSinceLast(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int elapsed = timer_msSinceLast(0);
    EXPECT_GE(elapsed, 30);
    EXPECT_LE(elapsed, msSince(started));
    // Lets time pass first, so that the 0 below cannot simply mean that nothing had elapsed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Clock::time_point restarted = Clock::now();
    EXPECT_EQ(timer_msSinceLast(1), 0) << "a restart gives 0";
    EXPECT_LE(timer_msSinceLast(0), msSince(restarted)) << "measured from the restart";
}
