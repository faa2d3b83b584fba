/*
 * Keeps one process-wide table of named colours and does the colour arithmetic for shades and
 * gradients. Until the defaults are set, each lookup gives kNoColor; afterwards a linear search
 * resolves the name. The arithmetic functions use none of that state.
 */
#include "themecolors.h"

#include <cstring>
#include <iterator>

namespace {

struct Slot {
    const char* name;
    ColorRef colour;
};

// Owned here: the theme the programs share; a pair BG and BG2 of equal colours is a solid fill.
Slot slots[] = {
    {"groupBoxHeaderBG", kNoColor}, {"groupBoxHeaderBG2", kNoColor}, {"groupBoxBG", kNoColor},
    {"listHeaderBG", kNoColor},     {"listHeaderBG2", kNoColor},     {"listAltRow", kNoColor},
    {"statusBarBG", kNoColor},      {"statusBarBG2", kNoColor},
};
bool themesLoaded = false;

} // namespace

void ui_setDefaultThemeColors() {
    const ColorRef header = rgbColor(75, 121, 143);
    // Matched to the slots by position alone, so the order and number here must follow the table
    // above.
    const ColorRef values[] = {
        header, header, rgbColor(255, 255, 255), header, header, rgbColor(246, 249, 255), header, header};
    for (std::size_t i = 0; i < std::size(slots); ++i)
        slots[i].colour = values[i];
    themesLoaded = true;
}

bool ui_themesLoaded() {
    return themesLoaded;
}

ColorRef ui_themeColor(const char* name) {
    if (!name)
        return kNoColor;
    for (const Slot& s : slots)
        if (std::strcmp(s.name, name) == 0)
            return s.colour;
    return kNoColor;
}

ColorRef ui_shadeColor(ColorRef colour, float percent) {
    // With a percent from 0 to 100 the result fits the single byte that rgbColor keeps for each
    // channel.
    auto shade = [&](int c) { return static_cast<int>(static_cast<float>(c) * percent * 0.01f); };
    return rgbColor(shade(colorRed(colour)), shade(colorGreen(colour)), shade(colorBlue(colour)));
}

ColorRef ui_gradientLineColor(ColorRef from, ColorRef to, int line, int height) {
    if (height <= 0)
        return from;
    // Multiplies before dividing, because line / height alone is 0 in integers for the lines
    // inside the band. The end colour itself falls on line == height, one past the last line.
    auto mix = [&](int a, int b) { return a + (b - a) * line / height; };
    return rgbColor(mix(colorRed(from), colorRed(to)), mix(colorGreen(from), colorGreen(to)),
                    mix(colorBlue(from), colorBlue(to)));
}
