/*
 * Pins the theme colours and the colour arithmetic to exact values. The first test loads the
 * defaults and looks slots up by name; the second calls the shading and gradient functions
 * directly and needs no theme loaded.
 */
#include "themecolors.h"

#include <gtest/gtest.h>

TEST(ThemeColors, ByExactName) {
    ui_setDefaultThemeColors();
    EXPECT_TRUE(ui_themesLoaded());
    struct Case {
        const char* name;
        ColorRef colour;
    };
    // A name that differs only in case or by a trailing blank finds nothing, just like the empty
    // and null names.
    const Case cases[] = {
        {"groupBoxHeaderBG", rgbColor(75, 121, 143)},
        {"groupBoxHeaderBG2", rgbColor(75, 121, 143)},
        {"groupBoxBG", rgbColor(255, 255, 255)},
        {"listHeaderBG", rgbColor(75, 121, 143)},
        {"listHeaderBG2", rgbColor(75, 121, 143)},
        {"listAltRow", rgbColor(246, 249, 255)},
        {"statusBarBG", rgbColor(75, 121, 143)},
        {"statusBarBG2", rgbColor(75, 121, 143)},
        {"statusbarbg", kNoColor},
        {"statusBarBG ", kNoColor},
        {"", kNoColor},
        {nullptr, kNoColor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui_themeColor(c.name), c.colour) << (c.name ? c.name : "null");
    EXPECT_EQ(static_cast<int>(kNoColor), -1);
}

TEST(ThemeColors, ShadesAndGradientLines) {
    // Half of 75, 121 and 143 is 37.5, 60.5 and 71.5; the fractions are dropped, not rounded.
    EXPECT_EQ(ui_shadeColor(rgbColor(75, 121, 143), 50.0f), rgbColor(37, 60, 71));
    EXPECT_EQ(ui_shadeColor(rgbColor(255, 255, 255), 0.0f), rgbColor(0, 0, 0));
    struct Case {
        int line;
        ColorRef colour;
    };
    // From (0,100,200) down to (100,0,200) over 4 lines.
    const Case cases[] = {{0, rgbColor(0, 100, 200)}, {1, rgbColor(25, 75, 200)}, {3, rgbColor(75, 25, 200)}};
    for (const auto& c : cases)
        EXPECT_EQ(ui_gradientLineColor(rgbColor(0, 100, 200), rgbColor(100, 0, 200), c.line, 4), c.colour)
            << "line " << c.line;
    EXPECT_EQ(ui_gradientLineColor(rgbColor(0, 0, 0), rgbColor(0, 0, 9), 1, 4), rgbColor(0, 0, 2))
        << "truncates";
}
