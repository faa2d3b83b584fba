#pragma once
// String, money and number helpers.

// Rounds a money amount to cents by the system's one rule (0.005001 toward the sign, then
// truncation) in place and returns it. No other rounding of money anywhere.
double num_roundCents(double* value);
// The same for a value held in no variable.
inline double num_roundCents(double value) {
    return num_roundCents(&value);
}

// 1-based position of the first match of the pattern in the text at or after the 1-based start,
// 0 when none. '?' any character, '*' any from '!' up, '#' a digit, '!' 'A' to 'z'.
int text_findPattern(const char* pattern, const char* text, int start);
