/*
 * Checks the button bar's geometry as plain numbers, with no window involved. One test varies the
 * bar's height, the other runs a mixed row of entries through buttonbar_gapBefore and
 * buttonbar_arrange together.
 */
#include "buttonbarlayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonBarLayout, BarHeightChoosesButtonSizeAndCaptions) {
    struct Case {
        int height;
        bool compact;
        bool captions;
        int width;
    };
    // The heights sit on both sides of the two limits: 49 and 50 for the button size, 79 and 80
    // for the captions.
    const Case cases[] = {{45, true, false, 28},  {49, true, false, 28},  {50, false, false, 50},
                          {60, false, false, 50}, {79, false, false, 50}, {80, false, true, 50},
                          {100, false, true, 50}};
    const std::vector<ButtonBarSlot> entries = {{100, false}, {101, false}};
    for (const Case& c : cases) {
        ButtonBarLayout l = buttonbar_arrange(10, 20, 600, 20 + c.height, entries);
        EXPECT_EQ(l.compact, c.compact) << "height " << c.height;
        EXPECT_EQ(l.captions, c.captions) << "height " << c.height;
        // Fatal on a mismatch, because the lines below index both places.
        ASSERT_EQ(l.places.size(), 2u);
        EXPECT_EQ(l.places[0].x, 12) << "height " << c.height;
        EXPECT_EQ(l.places[0].y, 21) << "height " << c.height;
        EXPECT_EQ(l.places[0].width, c.width) << "height " << c.height;
        EXPECT_EQ(l.places[0].height, c.height - 13) << "height " << c.height;
        EXPECT_EQ(l.places[1].x, 12 + c.width) << "height " << c.height;
    }
}

TEST(ButtonBarLayout, SeparatorsAndGaps) {
    std::vector<ButtonBarSlot> entries;
    for (int id : {100, 0, 57634, 101, 2})
        entries.push_back({id, buttonbar_gapBefore(id)});
    ButtonBarLayout l = buttonbar_arrange(0, 0, 800, 60, entries);
    ASSERT_EQ(l.places.size(), 5u);
    // Entry 0 is 16 wide, and 57634 and 2 each have 15 pixels before them: 52 + 16 + 15 = 83, and
    // 133 + 50 + 15 = 198.
    const int xs[] = {2, 52, 83, 133, 198};
    const int ws[] = {50, 16, 50, 50, 50};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.places[i].x, xs[i]) << "button " << i;
        EXPECT_EQ(l.places[i].width, ws[i]) << "button " << i;
    }
}

} // namespace
