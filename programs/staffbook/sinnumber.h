#pragma once
// The check of a Social Insurance Number: nine digits (any other characters are ignored) whose
// Luhn sum is a multiple of 10.

#include <string_view>

bool sin_isValid(std::string_view text);
