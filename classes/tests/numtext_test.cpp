/*
 * Checks that num_roundCents rounds half cents away from zero and that the value it returns equals
 * the one it stores through the pointer.
 */
#include "numtext.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NumRoundCents, SystemRule) {
    struct Case {
        double in, out;
    };
    // The step up lies just below the half cent: 1.994999 gives 2.00, but 1.994998 gives 1.99.
    const Case cases[] = {
        {12.345, 12.35}, {-12.345, -12.35}, {2.5049, 2.50},   {0.004, 0.0},
        {0.005, 0.01},   {-0.005, -0.01},   {1.994999, 2.00}, {1.994998, 1.99},
        {0.0004, 0.0},   {-0.0004, 0.0},    {0.0, 0.0},       {1000000.125, 1000000.13},
    };
    for (const auto& c : cases) {
        double v = c.in;
        double r = num_roundCents(&v);
        EXPECT_NEAR(r, c.out, 1e-9) << "in " << c.in;
        EXPECT_EQ(r, v) << "stored value of " << c.in;
        // Negative zero compares equal to zero, so only the sign bit reveals it.
        if (c.out == 0.0) {
            EXPECT_FALSE(std::signbit(r)) << "negative zero from " << c.in;
        }
    }
}
