#pragma once
// The check of a Social Insurance Number: nine digits whose Luhn sum is a multiple of 10. A SIN
// is typed with blanks or dashes between its groups; those are not part of it. "000000000" is
// what the CRA asks for on the slip of an employee who has no SIN.

#include <string>
#include <string_view>

enum class SinState {
    Valid,          // nine digits with the right check digit
    None,           // "000000000": the employee has no SIN
    NotNineDigits,  // fewer or more than nine digits, or a character other than a digit
    BadCheckDigit,  // nine digits whose check digit is wrong
};

// The text with its blanks and dashes removed.
std::string sin_digits(std::string_view text);
SinState sin_check(std::string_view text);
// Valid, or "no SIN".
bool sin_isValid(std::string_view text);
// What is wrong, in the clerk's words ("" for Valid and None).
const char* sin_problemText(SinState state);
