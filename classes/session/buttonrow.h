#pragma once
// Where a row of dialog buttons goes: centred between left and right, a 4-pixel gap after
// every button (the last one's included), 8 pixels above the bottom edge.

#include <vector>

constexpr int kButtonRowMax = 21;

// The left edges of count buttons of the given width (at most kButtonRowMax; none for a
// count of 0 or less).
std::vector<int> buttonrow_lefts(int left, int right, int width, int count);
// The top edge of every button of the row.
int buttonrow_top(int bottom, int height);
