#pragma once
// Where the buttons of a dialog's tool bar go: one row from the left, 50 pixels a button (28
// compact when the bar is less than 50 high), 16 for a separator (command id 0), a 15-pixel gap
// before a button that asks for one; captions only on a bar at least 80 high. A button whose
// caption's widest word needs more than that is as wide as the word (where captions show).

#include <vector>

constexpr int kButtonBarMax = 30;
constexpr int kButtonBarGap = 15;

struct ButtonBarSlot {
    int commandId;
    bool gapBefore;
    int captionWidth = 0;
};

struct ButtonBarPlace {
    int x, y, width, height;
};

struct ButtonBarLayout {
    bool compact = false;
    bool captions = false;
    std::vector<ButtonBarPlace> places;
};

// The bar's rectangle shrinks by 2 on the left, 1 at the top, 1 on the right and 12 at the
// bottom; the buttons take the shrunk height.
ButtonBarLayout buttonbar_arrange(int left, int top, int right, int bottom,
                                  const std::vector<ButtonBarSlot>& entries);
// The copy and cancel commands are set apart from the buttons before them.
bool buttonbar_gapBefore(int commandId);
