/*
 * Computes the edges from fixed pixel offsets; payAlone is tested first, so it wins when helpPane
 * is set too.
 */
#include "statusbarparts.h"

std::array<int, 5> statusbar_partEdges(int left, int right, bool helpPane, bool payAlone) {
    if (payAlone)
        return {left + 50, left + 50, right - 230, right - 150, right};
    if (helpPane)
        return {left + 50, left + 105, right - 230, right - 100, right};
    return {left, left + 55, right - 230, right - 100, right};
}
