#pragma once
// Employee numbers: up to five letters or digits (they later name folders).

#include <string>

// The next number after the text: from the last character leftwards each '9' or 'Z' becomes
// '0' and the carry moves on; the first other character goes up by one. False, with the text
// emptied, when the carry would leave the first character.
bool employeeId_increment(std::string& id);
// 1 to 5 letters or digits.
bool employeeId_isValid(const std::string& id);
// The stored form of a typed number: trimmed, upper-cased, a number of digits zero-padded to five.
std::string employeeId_normalise(const std::string& typed);
// The number as the list and the drop-down show it, without leading zeros.
std::string employeeId_shown(const std::string& stored);
