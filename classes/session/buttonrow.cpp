/*
 * Computes where a centred row of equal dialog buttons goes.
 */
#include "buttonrow.h"

#include <algorithm>

std::vector<int> buttonrow_lefts(int left, int right, int width, int count) {
    std::vector<int> lefts;
    count = std::min(count, kButtonRowMax);
    if (count <= 0)
        return lefts;
    // Two 50-wide buttons between 0 and 200 leave 92 free, so they start at 46 and 100.
    int freeSpace = count == 1 ? right - left - width : right - count * (width + 4) - left;
    int x = left + freeSpace / 2;
    for (int i = 0; i < count; ++i, x += width + 4)
        lefts.push_back(x);
    return lefts;
}

int buttonrow_top(int bottom, int height) {
    return bottom - height - 8;
}
