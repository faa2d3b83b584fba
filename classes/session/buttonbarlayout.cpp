/*
 * Lays out a tool bar in one pass: the bar's height picks compact and caption modes, then a
 * running x places each entry after the one before.
 */
#include "buttonbarlayout.h"

#include <algorithm>

namespace {
constexpr int kCommandCopy = 57634;
constexpr int kCommandCancel = 2;
} // namespace

bool buttonbar_gapBefore(int commandId) {
    return commandId == kCommandCopy || commandId == kCommandCancel;
}

ButtonBarLayout buttonbar_arrange(int left, int top, [[maybe_unused]] int right, int bottom,
                                  const std::vector<ButtonBarSlot>& entries) {
    ButtonBarLayout layout;
    const int barHeight = bottom - top;
    layout.compact = barHeight < 50;
    layout.captions = barHeight >= 80 && !layout.compact;
    const int width = layout.compact ? 28 : 50;
    int x = left + 2;
    const int y = top + 1;
    const int height = (bottom - 12) - y;
    for (const ButtonBarSlot& slot : entries) {
        // The gap moves x before the entry is placed: with left 0 and a 60-high bar, a button, a
        // separator and a gapped button start at 2, 52 and 83.
        if (slot.gapBefore)
            x += kButtonBarGap;
        int w = slot.commandId == 0 ? 16 : width;
        if (slot.commandId != 0 && layout.captions)
            w = std::max(w, slot.captionWidth);
        layout.places.push_back({x, y, w, height});
        x += w;
    }
    return layout;
}
