/*
 * Rounds money to cents and finds simple character patterns in text. The two functions share no
 * state.
 */
#include "numtext.h"

#include <cmath>
#include <cstring>

double num_roundCents(double* value) {
    double x = *value;
    double i = std::trunc(x);
    double f = x - i;
    // 2.675 gives 2 and 0.675 + 0.005001 = 0.680001, cut to 68 cents: 2.68. The extra 0.000001
    // covers amounts that binary stores slightly below the half cent.
    f += (x > 0) ? 0.005001 : -0.005001;
    double c = std::trunc(f * 100.0);
    double r = i + c * 0.01;
    // Also turns a negative zero, as from -0.004, into plain 0.
    if (r > -0.0005 && r < 0.0005) {
        *value = 0.0;
        return 0.0;
    }
    *value = r;
    return r;
}

namespace {

bool patternCharMatches(char p, char t) {
    auto c = static_cast<unsigned char>(t);
    switch (p) {
    case '?':
        return true;
    case '*':
        return c >= '!';
    case '#':
        return c >= '0' && c <= '9';
    case '!':
        return c >= 'A' && c <= 'z';
    default:
        return p == t;
    }
}

} // namespace

int text_findPattern(const char* pattern, const char* text, int start) {
    if (!pattern || !text)
        return 0;
    long patternLength = static_cast<long>(std::strlen(pattern));
    long textLength = static_cast<long>(std::strlen(text));
    long from = start > 0 ? start - 1 : 0;
    // A pattern longer than the text never enters the loop; an empty one matches at the start
    // position.
    for (long at = from; at <= textLength - patternLength; ++at) {
        long i = 0;
        while (i < patternLength && patternCharMatches(pattern[i], text[at + i]))
            ++i;
        if (i == patternLength)
            return static_cast<int>(at + 1);
    }
    return 0;
}
