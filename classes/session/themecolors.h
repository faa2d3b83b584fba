#pragma once
// The shared theme colours that lists, group boxes and the status bar ask for by name.

#include <cstdint>

// A colour as the drawing code of the programs passes it: 0x00BBGGRR.
using ColorRef = std::uint32_t;
// "No colour" (-1).
constexpr ColorRef kNoColor = 0xFFFFFFFFu;

constexpr ColorRef rgbColor(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr int colorRed(ColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int colorGreen(ColorRef c) {
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int colorBlue(ColorRef c) {
    return static_cast<int>(c >> 16 & 0xFF);
}

// Fills the eight slots with the programs' colours and marks the themes as loaded.
void ui_setDefaultThemeColors();
// True once the slots hold the theme; the list control paints its own header only then.
bool ui_themesLoaded();
// The slot's colour by its exact name, or kNoColor for any other name (or before loading).
ColorRef ui_themeColor(const char* name);
// Each of red, green and blue multiplied by percent / 100 and truncated.
ColorRef ui_shadeColor(ColorRef colour, float percent);
// Line i of a vertical gradient of height lines from one colour to another.
ColorRef ui_gradientLineColor(ColorRef from, ColorRef to, int line, int height);
