#pragma once
// The five parts of the status bar: help, tasks, hints, product title, user.

#include <array>

constexpr int kStatusBarHeight = 25;

// The right edges of the five parts for a bar whose client area runs from left to right; the
// last part reaches the end. Without the help pane part 0 has no width; on the payroll-alone
// road the task pane has none and the product title gets 80 pixels.
std::array<int, 5> statusbar_partEdges(int left, int right, bool helpPane, bool payAlone);
